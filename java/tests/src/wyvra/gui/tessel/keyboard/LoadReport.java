package wyvra.gui.tessel.keyboard;

/**
 * Loads the library as an application's first use of NativeLibrary does and
 * prints where from ("loaded: FILE (extracted from the jar)"), or the error
 * ("failed: MESSAGE") and exits 1.
 */
public final class LoadReport {
  private LoadReport() {}

  public static void main(String[] args) throws ClassNotFoundException {
    try {
      Class.forName(NativeLibrary.class.getName());
      System.out.println("loaded: " + NativeLoader.loadedFrom());
    } catch (UnsatisfiedLinkError e) {
      System.out.println("failed: " + e.getMessage());
      System.exit(1);
    }
  }
}
