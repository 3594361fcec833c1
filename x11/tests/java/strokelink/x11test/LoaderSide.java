package strokelink.x11test;

import java.awt.Component;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * What a plugin in a class loader of its own does: loaded by that loader,
 * it reaches that loader's NativeLibrary. Called through reflection.
 */
public final class LoaderSide {
  private LoaderSide() {}

  /** Loads a copy of the library for this loader's own NativeLibrary class. */
  public static void load(String library) {
    System.load(library);
  }

  public static void register(Component component, Object handler) {
    NativeLibrary.registerKeyEventHandler(component, handler);
  }

  public static void unregister(Component component) {
    NativeLibrary.unregisterKeyEventHandler(component, null);
  }
}
