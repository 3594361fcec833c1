// Counting the VM's JNI global references, through JVMTI: a reference a
// library forgets to delete keeps its object alive and is otherwise seen
// only when the VM runs out of memory.
#pragma once

#include <jni.h>
#include <jvmti.h>

// The strong JNI global references of the whole VM, or -1 when the count
// cannot be taken; perClass[i] gets those to instances of watched[i] (the
// classes get tags of this JVMTI environment). jvmti needs the
// can_tag_objects capability. Other threads of the VM may make and delete
// references of their own meanwhile.
long countJniGlobalReferences(jvmtiEnv* jvmti, const jclass* watched = nullptr, int count = 0,
                              long* perClass = nullptr);
