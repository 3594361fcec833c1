// Writes the fuzz targets' seed corpora from the keystroke filter's sequence
// table (win32/tests/filter_sequences.h): for each sequence, one input of
// window messages and one of AWT key events carrying the same messages.
// Usage: make_seed_corpus WINDOW_MESSAGES_DIR AWT_PATH_DIR
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz_input.h"
#include "win32/tests/filter_sequences.h"

namespace {

using namespace fuzz_input;

// Sequence windows A and B map to fuzz windows A and B. Any other sequence window goes to the
// window registered without a handler.
WindowIndex windowOf(filter_sequences::WindowId id) {
  switch (id) {
    case filter_sequences::kA:
      return kWindowA;
    case filter_sequences::kB:
      return kWindowB;
    default:
      return kNullHandlerWindow;
  }
}

// A null layout name selects the failing layout query. Names other than the Japanese and US ones
// fall through to kFrench.
Layout layoutOf(const char* name) {
  if (name == nullptr) return kFailingQuery;
  if (std::strcmp(name, filter_sequences::kJapanese) == 0) return kJapanese;
  if (std::strcmp(name, filter_sequences::kUs) == 0) return kUs;
  return kFrench;
}

// Truncates any existing seed of that name. The stream's state after writing reports both a failed
// open and a failed write.
bool write(const std::string& directory, const char* name, const std::string& input) {
  std::ofstream file(directory + "/" + name, std::ios::binary | std::ios::trunc);
  file << input;
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_seed_corpus WINDOW_MESSAGES_DIR AWT_PATH_DIR\n", stderr);
    return 2;
  }
  // Each sequence yields two seeds with the same name, one in each directory. The layout comes
  // first, then each step follows either as a window message, or as a window choice plus an AWT
  // message whose lParam keyLParam builds from the scan code and extended flag.
  for (const filter_sequences::FilterCase& sequence : filter_sequences::allSequences()) {
    std::string windowMessages;
    std::string awtEvents;
    appendLayout(windowMessages, layoutOf(sequence.layout));
    appendAwtLayout(awtEvents, layoutOf(sequence.layout));
    for (const filter_sequences::Step& step : sequence.steps) {
      appendKeyMessage(windowMessages, windowOf(step.window), step.message, step.vk, step.scan,
                       step.extended);
      appendAwtWindow(awtEvents, windowOf(step.window));
      appendAwtMessage(awtEvents, step.message, step.vk, keyLParam(step.scan, step.extended));
    }
    // Stops at the first seed that cannot be written and exits with 1; a wrong argument count
    // exits with 2.
    if (!write(argv[1], sequence.name, windowMessages) ||
        !write(argv[2], sequence.name, awtEvents)) {
      std::fprintf(stderr, "make_seed_corpus: cannot write the seeds of %s\n", sequence.name);
      return 1;
    }
  }
  return 0;
}
