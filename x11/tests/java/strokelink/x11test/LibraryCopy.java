package strokelink.x11test;

import java.awt.Component;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.net.URL;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;

/**
 * The library's entry points as one class loader reaches them: the
 * application's own, or a plugin's loader (ChildFirstLoader) with its own
 * NativeLibrary and its own copy of the library file (system property
 * strokelink.library), whose state starts afresh. Holding it holds the loader.
 */
final class LibraryCopy {
  final ClassLoader loader;
  private final Method register;
  private final Method unregister;

  private LibraryCopy(Class<?> side) throws Exception {
    loader = side.getClassLoader();
    register = side.getMethod("register", Component.class, Object.class);
    unregister = side.getMethod("unregister", Component.class);
  }

  /** The application's NativeLibrary, whose library the caller loaded. */
  static LibraryCopy application() throws Exception {
    return new LibraryCopy(LoaderSide.class);
  }

  /** A new plugin loader with a copy of the library of its own, loaded. */
  static LibraryCopy load(String name) throws Exception {
    URL testClasses = LoaderSide.class.getProtectionDomain().getCodeSource().getLocation();
    Class<?> side =
        Class.forName(LoaderSide.class.getName(), true, new ChildFirstLoader(testClasses));
    Path copy = Files.createTempFile("strokelink-" + name, ".so");
    copy.toFile().deleteOnExit();
    Files.copy(Paths.get(System.getProperty("strokelink.library")), copy,
        StandardCopyOption.REPLACE_EXISTING);
    side.getMethod("load", String.class).invoke(null, copy.toString());
    return new LibraryCopy(side);
  }

  void register(Component component, Object handler) {
    call(register, component, handler);
  }

  void unregister(Component component) {
    call(unregister, component);
  }

  private static void call(Method method, Object... arguments) {
    try {
      method.invoke(null, arguments);
    } catch (InvocationTargetException e) {
      throw new AssertionError("the library threw out of " + method.getName(), e.getCause());
    } catch (IllegalAccessException e) {
      throw new AssertionError(e);
    }
  }
}
