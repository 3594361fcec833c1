# End-to-end tests of registrations through an application's life, on the
# JDK's own AWT under an Xvfb of their own, with keys typed through XTest
# (xkb_type) and clicks through xdotool: Swing components, windows that come
# and go, focus that moves, a keymap that changes, several class loaders, and a VM started by a
# launcher of the project's own. Included from CMakeLists.txt, whose
# ${vm_options}, ${vm_timeout}, ${xkb_type}, ${run_java} and ${with_xvfb}
# they use.
find_package(Threads REQUIRED)

set(end_to_end_options ${vm_options} -Dstrokelink.xkbType=${xkb_type})
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  list(APPEND end_to_end_options -Dstrokelink.graceMillis=1000)
endif()

add_test(NAME x11_lifecycle
         COMMAND ${with_xvfb} ${run_java} ${java} ${vm_timeout} - ${end_to_end_options}
                 strokelink.x11test.LifecycleTest swingPanel registeredBeforeShown)
add_test(NAME x11_focus_release
         COMMAND ${with_xvfb} ${run_java} ${java} ${vm_timeout} - ${end_to_end_options}
                 strokelink.x11test.FocusReleaseTest)
# The X server's keycodes replaced while a canvas is registered.
add_test(NAME x11_keymap_change
         COMMAND ${with_xvfb} ${run_java} ${java} ${vm_timeout} - ${end_to_end_options}
                 strokelink.x11test.KeymapChangeTest)
add_test(NAME x11_class_loaders
         COMMAND ${with_xvfb} ${run_java} ${java} ${vm_timeout} - ${end_to_end_options}
                 strokelink.x11test.ClassLoaderTest)

# The launcher is built for the target, like the VM it loads; its VM gets
# neither LD_LIBRARY_PATH nor any other path to the runtime's libraries.
add_executable(embedded_vm_launcher launcher/embedded_vm_launcher.c)
set_target_properties(embedded_vm_launcher PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON)
target_link_libraries(embedded_vm_launcher PRIVATE strokelink_jni_headers ${CMAKE_DL_LIBS}
                      Threads::Threads)
add_test(NAME x11_embedded_vm
         COMMAND env -u LD_LIBRARY_PATH STROKELINK_LIBJVM=${STROKELINK_JDK}/lib/server/libjvm.so
                 ${with_xvfb} ${run_java} $<TARGET_FILE:embedded_vm_launcher> ${vm_timeout} -
                 ${end_to_end_options} strokelink.x11test.LauncherTest)

set(end_to_end_tests x11_lifecycle x11_focus_release x11_keymap_change x11_class_loaders
    x11_embedded_vm)

# The tests of registrations together, 64-bit only: through qemu and -Xint
# they would take long, and what they test is the same code on both.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  # Frames shown and disposed over and over: without the XRender pipeline,
  # as JDK 17's frees a picture twice at times when a frame that was drawn is
  # disposed (RenderBadPicture, on the toolkit thread), which -Xcheck:jni then
  # reports, with or without the library.
  set(window_churn_options -Dsun.java2d.xrender=false)

  # Registrations made together: by eight threads at once as a copy of the
  # library's first, and from worker threads while the event thread disposes
  # and shows their frame (20 s).
  foreach(check firstRegistrationsAtOnce registrationsWhileShownAndDisposed)
    add_test(NAME x11_concurrent_registrations.${check}
             COMMAND ${with_xvfb} ${run_java} ${java} ${vm_timeout} - ${end_to_end_options}
                     ${window_churn_options} strokelink.x11test.ConcurrentRegistrationsTest ${check})
    list(APPEND end_to_end_tests x11_concurrent_registrations.${check})
  endforeach()

  # Which handler is called, where, and where what it throws goes.
  foreach(check handlerThrows onTheEventThread earliestRegistration)
    add_test(NAME x11_handler_calls.${check}
             COMMAND ${with_xvfb} ${run_java} ${java} ${vm_timeout} - ${end_to_end_options}
                     strokelink.x11test.HandlerCallsTest ${check})
    list(APPEND end_to_end_tests x11_handler_calls.${check})
  endforeach()

  # Hundreds of registrations, live or forgotten, in the heap the VM chooses.
  # The forgotten ones without -Xcheck:jni: the AWT's own disposal of
  # collected windows trips it, with or without the library.
  add_test(NAME x11_many_registrations.live200
           COMMAND ${with_xvfb} ${run_java} ${java} ${vm_timeout} - ${end_to_end_options}
                   strokelink.x11test.ManyRegistrationsTest live200)
  list(APPEND end_to_end_tests x11_many_registrations.live200)
  foreach(check forgotten150 forgotten1000)
    add_test(NAME x11_many_registrations.${check}
             COMMAND ${with_xvfb} timeout --kill-after=10 ${vm_timeout} ${java}
                     ${end_to_end_options} strokelink.x11test.ManyRegistrationsTest ${check})
    list(APPEND end_to_end_tests x11_many_registrations.${check})
  endforeach()
endif()

# 64-bit only: the census library that counts the VM's global references is
# built there.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(census_options -Dstrokelink.testSupport=$<TARGET_FILE:x11_test_support>)
  # A thousand windows opened, registered and disposed without
  # unregistering, and the count of what is left. Without -Xcheck:jni, as above.
  add_test(NAME x11_lifecycle.forgotten_registrations
           COMMAND ${with_xvfb} timeout --kill-after=10 ${vm_timeout} ${java} ${census_options}
                   ${end_to_end_options} strokelink.x11test.LifecycleTest forgottenRegistrations)
  list(APPEND end_to_end_tests x11_lifecycle.forgotten_registrations)

  # The application-life fuzzer on a few fixed seeds; scripts/fuzz-app-life.sh
  # runs this command over a range of seeds for as long as asked.
  foreach(seed 1 2 3)
    add_test(NAME x11_app_life_fuzz.seed${seed}
             COMMAND ${with_xvfb} ${run_java} ${java} ${vm_timeout} - ${end_to_end_options}
                     ${census_options} ${window_churn_options} -Dstrokelink.seed=${seed}
                     strokelink.x11test.AppLifeFuzzer)
    list(APPEND end_to_end_tests x11_app_life_fuzz.seed${seed})
  endforeach()
endif()
math(EXPR end_to_end_timeout "${vm_timeout} + 30")
set_tests_properties(${end_to_end_tests} PROPERTIES TIMEOUT ${end_to_end_timeout})

# Dead keys on a German layout, whose presses the X input method takes; the
# server's layout is set inside the test's own Xvfb, in a UTF-8 locale.
# Without -Xcheck:jni: the JDK's own input method code trips it at every dead
# key (and its font code as soon as the text field draws), with or without
# the library.
foreach(check panel textField)
  add_test(NAME x11_dead_keys.${check}
           COMMAND env LC_ALL=C.UTF-8 ${with_xvfb} sh -c "setxkbmap de && exec \"$@\"" dead-keys
                   timeout --kill-after=10 ${vm_timeout} ${java} ${end_to_end_options}
                   strokelink.x11test.DeadKeysTest ${check})
  set_tests_properties(x11_dead_keys.${check} PROPERTIES TIMEOUT ${end_to_end_timeout})
endforeach()
