package wyvra.gui.tessel.keyboard;

import java.io.IOException;
import java.math.BigInteger;
import java.nio.file.DirectoryStream;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.FileTime;
import java.nio.file.attribute.PosixFileAttributeView;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.nio.file.attribute.UserPrincipal;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.Arrays;
import java.util.Set;

/**
 * The native library's copies in the extraction folder. One copy per
 * content, named by its hash (libstrokelink-HASH.so, strokelink-HASH.dll),
 * is made once and loaded by every later run; a class loader that finds that
 * copy loaded by another one gets a copy of its own (NAME-HASH-RANDOM),
 * deleted when the VM exits where the system allows it. Windows does not
 * delete a library that is loaded, at exit or ever while a process has it:
 * every start removes the copies earlier runs left (other contents, own
 * copies, half-written files) that no process has loaded any more, and leaves
 * the rest for a later start.
 */
final class NativeExtraction {
  /** The file operations Windows refuses for a library a process has loaded. */
  interface FileOps {
    void delete(Path file) throws IOException;

    /** Moves FROM onto TO, replacing it, in one step. */
    void replace(Path from, Path to) throws IOException;
  }

  static final FileOps SYSTEM = new FileOps() {
    @Override
    public void delete(Path file) throws IOException {
      Files.deleteIfExists(file);
    }

    @Override
    public void replace(Path from, Path to) throws IOException {
      Files.move(from, to, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
    }
  };

  private final Path folder;
  private final String prefix;
  private final String suffix;
  private final byte[] bytes;
  private final FileOps files;

  /**
   * The copies of BYTES, a library whose file name is FILE_NAME
   * (libstrokelink.so), in FOLDER.
   */
  NativeExtraction(Path folder, String fileName, byte[] bytes, FileOps files) {
    this.folder = folder;
    int dot = fileName.lastIndexOf('.');
    this.prefix = fileName.substring(0, dot) + "-";
    this.suffix = fileName.substring(dot);
    this.bytes = bytes.clone();
    this.files = files;
  }

  /** The shared copy's name: the file name with the content's hash. */
  String sharedName() {
    return prefix + hash(bytes) + suffix;
  }

  /**
   * The shared copy, made now unless a copy with these bytes is there; a
   * copy with other bytes under its name is replaced.
   *
   * @throws IOException when no copy with these bytes can be had
   */
  Path sharedCopy() throws IOException {
    Path shared = folder.resolve(sharedName());
    if (holdsTheBytes(shared)) {
      return shared;
    }
    Path part = Files.createTempFile(folder, sharedName() + ".", ".part");
    try {
      Files.write(part, bytes);
      files.replace(part, shared);
    } catch (IOException notReplaced) {
      // Another process may have put the same copy there first; on Windows
      // one that has it loaded keeps it from being replaced.
      deleteQuietly(part);
      if (!holdsTheBytes(shared)) {
        throw notReplaced;
      }
    }
    return shared;
  }

  /** A new copy for this caller alone, deleted when the VM exits where the system lets it. */
  Path ownCopy() throws IOException {
    Path own = Files.createTempFile(folder, prefix + hash(bytes) + "-", suffix);
    own.toFile().deleteOnExit();
    try {
      Files.write(own, bytes);
    } catch (IOException e) {
      deleteQuietly(own);
      throw e;
    }
    return own;
  }

  /**
   * Deletes the copies made before STARTED (the VM's start, in milliseconds)
   * but the shared one: those of other contents, own copies, half-written
   * ones. A copy a process has loaded stays where the system keeps it (on
   * Windows), until a start after that process ended.
   */
  void removeStaleCopies(long started) {
    String shared = sharedName();
    try (DirectoryStream<Path> entries = Files.newDirectoryStream(folder, prefix + "*")) {
      for (Path entry : entries) {
        String name = entry.getFileName().toString();
        if (name.equals(shared) || !(name.endsWith(suffix) || name.endsWith(".part"))) {
          continue;
        }
        FileTime modified = Files.getLastModifiedTime(entry, LinkOption.NOFOLLOW_LINKS);
        if (modified.toMillis() < started) {
          deleteQuietly(entry);
        }
      }
    } catch (IOException | RuntimeException unreadable) {
      // Nothing is lost: the copies stay for a later start.
    }
  }

  private void deleteQuietly(Path file) {
    try {
      files.delete(file);
    } catch (IOException inUse) {
      // Left for a later start.
    }
  }

  private boolean holdsTheBytes(Path file) {
    try {
      return Files.isRegularFile(file, LinkOption.NOFOLLOW_LINKS) && Files.size(file) == bytes.length
          && Arrays.equals(Files.readAllBytes(file), bytes);
    } catch (IOException unreadable) {
      return false;
    }
  }

  /** The first 16 hex digits of the bytes' SHA-256. */
  static String hash(byte[] bytes) {
    try {
      byte[] digest = MessageDigest.getInstance("SHA-256").digest(bytes);
      return String.format("%016x", new BigInteger(1, Arrays.copyOf(digest, 8)));
    } catch (NoSuchAlgorithmException e) {
      throw new IllegalStateException("no SHA-256 in this VM", e);
    }
  }

  /**
   * The current user's folder under TEMP (strokelink-USER), made private to
   * the user when it is made; null when it cannot be made or is not the
   * user's alone (another user could put a library of theirs there).
   */
  static Path userFolder(Path temp, String user) {
    Path folder = temp.resolve("strokelink-" + user.replaceAll("[^A-Za-z0-9._-]", "_"));
    boolean posix = Files.getFileAttributeView(temp, PosixFileAttributeView.class) != null;
    try {
      if (posix) {
        Files.createDirectory(
            folder, PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
      } else {
        Files.createDirectory(folder);
      }
    } catch (FileAlreadyExistsException exists) {
      // Checked below.
    } catch (IOException cannot) {
      return null;
    }
    try {
      if (!Files.isDirectory(folder, LinkOption.NOFOLLOW_LINKS)) {
        return null;
      }
      if (posix) {
        Set<PosixFilePermission> permissions =
            Files.getPosixFilePermissions(folder, LinkOption.NOFOLLOW_LINKS);
        UserPrincipal owner = Files.getOwner(folder, LinkOption.NOFOLLOW_LINKS);
        UserPrincipal self =
            folder.getFileSystem().getUserPrincipalLookupService().lookupPrincipalByName(user);
        if (!owner.equals(self) || !PosixFilePermissions.toString(permissions).endsWith("------")) {
          return null;
        }
      }
      return folder;
    } catch (IOException | UnsupportedOperationException | SecurityException unknown) {
      return null;
    }
  }
}
