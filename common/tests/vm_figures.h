// The figures a long run of key events is judged by, taken in the test VM:
// nothing the library keeps per event may make any of them grow.
#pragma once

#include <string>

struct VmFigures {
  long residentKilobytes;  // the process's resident memory (VmRSS)
  long javaHeapBytes;      // in use after full collections
  long globalReferences;   // the VM's JNI global references
  long localReferences;    // the calling thread's JNI local references
  long fileDescriptors;    // open in the process
};

// Taken on an attached thread; a figure that cannot be had is -1. Leaves no
// local reference behind.
VmFigures takeVmFigures();

// "what: resident 51234 kB -> 51240 kB (+6), ..." for the test's output.
std::string describeFigures(const std::string& what, const VmFigures& before,
                            const VmFigures& after);
