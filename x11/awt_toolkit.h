// Whether the library may ask Xt about the AWT's windows. Another library
// may have brought Xt into the process; that Xt never opened the AWT's
// display and would end the process if asked about it. So Xt is asked only
// when the AWT's toolkit is one known to be built on Xt.
#pragma once

#include <jni.h>

// Runs Java (Toolkit.getDefaultToolkit); returns with no exception pending.
bool awtMayUseXt(JNIEnv* env);
