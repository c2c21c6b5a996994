#include "StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "TextOutput.h"

namespace platform {

int WriteStandardOutput(const std::string& text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written && std::ferror(stdout) == 0) return 0;
  std::fprintf(stderr, "write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
  return DescriptorOutput::WRITE_ERROR_EXIT;
}

}  // namespace platform
