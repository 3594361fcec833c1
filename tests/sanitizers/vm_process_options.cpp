// AddressSanitizer's defaults for a test program that embeds the JDK's VM
// (other builds never read them). The VM is not destroyed before the process
// ends, and it keeps the blocks it and the JDK's native libraries allocate
// reachable only from memory that LeakSanitizer does not scan: the Java heap,
// the metaspace and the code cache are mapped, not allocated. Every one of
// those blocks would be reported as a leak at exit, so leak checking is off
// for such a program; every other check stays on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
