package strokelink.x11test;

import java.net.URL;
import java.net.URLClassLoader;

/**
 * A plugin's class loader: the library's classes and LoaderSide come from
 * its own class path even where the application's has them too.
 */
final class ChildFirstLoader extends URLClassLoader {
  static {
    registerAsParallelCapable();
  }

  ChildFirstLoader(URL... classPath) {
    super(classPath, ChildFirstLoader.class.getClassLoader());
  }

  @Override
  protected Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
    if (!name.startsWith("wyvra.gui.tessel.keyboard.") && !name.equals(LoaderSide.class.getName())) {
      return super.loadClass(name, resolve);
    }
    synchronized (getClassLoadingLock(name)) {
      Class<?> loaded = findLoadedClass(name);
      if (loaded == null) {
        loaded = findClass(name);
      }
      if (resolve) {
        resolveClass(loaded);
      }
      return loaded;
    }
  }
}
