package wyvra.gui.tessel.keyboard;

import java.awt.Component;

/**
 * The entry points of the strokelink native library. After
 * {@link #registerKeyEventHandler} every key press and release that reaches
 * the component's native window is reported to the handler, an object whose
 * class has the instance methods {@code void notifyKeyPressed(short code)} and
 * {@code void notifyKeyReleased(short code)}; {@link KeyNames} names the codes.
 *
 * <p>The first use of this class loads the native library: from
 * {@code java.library.path} when it is there, else the build for this
 * platform that the strokelink jar carries. A platform without a build gets
 * an {@link UnsatisfiedLinkError} that names it.
 */
public final class NativeLibrary {
  static {
    NativeLoader.load();
  }

  private NativeLibrary() {}

  /**
   * Reports the component's key presses and releases to the handler. The
   * component must be heavyweight and displayable (have its native window).
   */
  public static native void registerKeyEventHandler(Component component, Object handler);

  /**
   * Stops the reporting for the component (found by its native window; the
   * handler is ignored). Call it while the component is still displayable.
   */
  public static native void unregisterKeyEventHandler(Component component, Object handler);
}
