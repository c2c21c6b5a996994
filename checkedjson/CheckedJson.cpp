/*
 * Seals a JSON object by hashing its compact dump and adding the digest as a new field, and undoes
 * this on reading: parse, check the field's place, take it out, dump again and compare. Both
 * directions hash the output of the same dump function, so white space between tokens does not
 * matter but field order does. Files are read in chunks against a size bound before any parsing,
 * and what is refused on reading surfaces as CheckedJsonError.
 */
#include "CheckedJson.h"

#include <fcntl.h>
#include <gcrypt.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace checkedjson {

namespace {

// Returns the text of the JSON object, compact, in its fields' order.
std::string ObjectText(const nlohmann::ordered_json& object) {
  // Invalid UTF-8 in a text field is written as U+FFFD, as on reading.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  // Negative when the open failed; there is then nothing to close.
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string Sha256Hex(std::string_view text) {
  // libgcrypt is set up once, before its first use; a digest needs no secure memory.
  static const bool ready = [] {
    // The version call also initialises the library, so it has to come before the control calls.
    if (gcry_check_version(nullptr) == nullptr) return false;
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  constexpr unsigned int length = 32;
  if (!ready || gcry_md_get_algo_dlen(GCRY_MD_SHA256) != length) {
    throw std::runtime_error("SHA-256 is not available");
  }
  unsigned char digest[length];
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest, text.data(), text.size());
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xBA gives 'b', then 'a'.
    hex += DIGITS[digest[i] >> 4];
    hex += DIGITS[digest[i] & 15];
  }
  return hex;
}

std::string CheckedLine(const nlohmann::ordered_json& object) {
  if (!object.is_object() || object.contains(CHECKSUM_FIELD)) {
    throw std::invalid_argument("a checked line holds an object without a checksum field");
  }
  nlohmann::ordered_json sealed = object;
  // The digest is taken of the object without the field, and a new key goes to the end of an
  // ordered object.
  sealed[CHECKSUM_FIELD] = Sha256Hex(ObjectText(object));
  return ObjectText(sealed) + "\n";
}

nlohmann::ordered_json ParseCheckedLine(std::string_view text) {
  nlohmann::ordered_json object;
  try {
    // The parser calls back at every value; a nesting beyond the bound ends it at once.
    object = nlohmann::ordered_json::parse(
        text.begin(), text.end(), [](int depth, nlohmann::ordered_json::parse_event_t, nlohmann::ordered_json&) {
          // This is not a JSON library exception, so the catch below lets it through with its own
          // message.
          if (depth > MAX_DEPTH) throw CheckedJsonError("nested more than " + std::to_string(MAX_DEPTH) + " deep");
          return true;
        });
  } catch (const nlohmann::ordered_json::exception&) {
    // Also reached for a number out of range, such as 1e999.
    throw CheckedJsonError("not JSON");
  }
  if (!object.is_object()) throw CheckedJsonError("not a JSON object");
  const auto checksum = object.find(CHECKSUM_FIELD);
  if (checksum == object.end()) throw CheckedJsonError("no checksum");
  // The type test also keeps the get below from throwing a library type error.
  if (!checksum->is_string() || std::next(checksum) != object.end()) {
    throw CheckedJsonError("the checksum is not the last field, as text");
  }
  const std::string expected = checksum->get<std::string>();
  // The digest is copied out first, because erasing invalidates the iterator.
  object.erase(CHECKSUM_FIELD);
  if (Sha256Hex(ObjectText(object)) != expected) throw CheckedJsonError("the checksum does not match the content");
  return object;
}

std::string ReadBoundedFile(const std::string& path, std::size_t maxBytes) {
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) throw CheckedJsonError(std::string("cannot read: ") + std::strerror(errno));
  std::string content;
  char chunk[1 << 14];
  while (true) {
    const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before any data came, so it is tried again.
      if (errno == EINTR) continue;
      throw CheckedJsonError(std::string("cannot read: ") + std::strerror(errno));
    }
    // Tested before appending, so content never outgrows maxBytes; a file of exactly that size
    // passes.
    if (content.size() + static_cast<std::size_t>(n) > maxBytes) {
      throw CheckedJsonError("larger than " + std::to_string(maxBytes) + " bytes");
    }
    content.append(chunk, static_cast<std::size_t>(n));
  }
  return content;
}

nlohmann::ordered_json ReadCheckedFile(const std::string& path, std::size_t maxBytes) {
  return ParseCheckedLine(ReadBoundedFile(path, maxBytes));
}

}  // namespace checkedjson
