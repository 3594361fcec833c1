// JAWT_GetAWT, taken at run time from the Java runtime's AWT native
// interface library in the VM's own folder. The library names no Java
// runtime library as needed: a VM started by another program than the java
// launcher has no search path that finds them, and a class loader that
// loaded the interface library itself would keep others from loading it.
#pragma once

#include <jawt.h>

using GetAwtFunction = jboolean(JNICALL*)(JNIEnv*, JAWT*);

// As JAWT_GetAWT; false when the interface library cannot be had. Bound at
// the first call that finds it, for good.
jboolean getAwt(JNIEnv* env, JAWT* awt);

// Each platform's: the interface library's JAWT_GetAWT, loading the library
// if it is not in the process yet; null when it cannot be had.
GetAwtFunction findJawtGetAwt();
