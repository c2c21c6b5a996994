/*
 * Runs a dialogue against scripted input, collected output and recording graphics, then copies
 * what they gathered into a ScriptedSession, since those objects end with the call.
 */
#include "ScriptedSession.h"

#include "Console.h"

namespace testing_support {

ScriptedSession RunScripted(const std::string& script, const platform::Dialogue& dialogue, bool graphicsWorks) {
  platform::ScriptInput input(script);
  platform::StringOutput output;
  platform::Console console(input, output, false);
  platform::RecordingGraphics graphics(graphicsWorks);
  ScriptedSession session;
  session.exitCode = platform::RunDialogue(console, graphics, dialogue);
  session.text = output.Text();
  session.operations = graphics.Operations();
  session.lines = graphics.Lines();
  session.pauses = graphics.Pauses();
  session.unread = input.Remaining();
  return session;
}

int Occurrences(const std::string& text, const std::string& piece) {
  int count = 0;
  // The search resumes one character after the start of each match, so "aa" is found twice in
  // "aaa".
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

}  // namespace testing_support
