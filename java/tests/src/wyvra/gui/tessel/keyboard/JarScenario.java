package wyvra.gui.tessel.keyboard;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.Arrays;

/**
 * Runs one of the X11 end-to-end programs (strokelink.x11test) on the jar:
 * the jar's own loader loads the library, extracted from the jar, and the
 * program is given that file as strokelink.library; its System.load of it
 * then finds the file loaded already by the same class loader and does
 * nothing.
 *
 * <p>Usage: JarScenario MAIN_CLASS [ARGS...]
 */
public final class JarScenario {
  private static final String FROM_JAR = " (extracted from the jar)";

  private JarScenario() {}

  public static void main(String[] args) throws Throwable {
    Class.forName(NativeLibrary.class.getName()); // its initialization loads the library
    String loaded = NativeLoader.loadedFrom();
    Checks.expect("the library came from the jar: " + loaded,
        loaded != null && loaded.endsWith(FROM_JAR));
    System.setProperty(
        "strokelink.library", loaded.substring(0, loaded.length() - FROM_JAR.length()));
    Method main = Class.forName(args[0]).getMethod("main", String[].class);
    try {
      main.invoke(null, (Object) Arrays.copyOfRange(args, 1, args.length));
    } catch (InvocationTargetException e) {
      throw e.getCause();
    }
  }
}
