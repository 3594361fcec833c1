package strokelink.x11test;

/**
 * NativeLibrary's two entry points declared with any objects for arguments,
 * bound to libstrokelink's functions by {@link #bind}: the library gets
 * whatever a caller that declared them so would pass it.
 */
final class LooseNativeLibrary {
  private LooseNativeLibrary() {}

  /** Binds the two methods below to the library already loaded from that path. */
  static native boolean bind(String libraryPath);

  static native void registerKeyEventHandler(Object component, Object handler);

  static native void unregisterKeyEventHandler(Object component, Object handler);
}
