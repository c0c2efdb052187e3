package org.playday.test;

import java.io.File;
import java.net.URL;
import java.net.URLClassLoader;

/**
 * Puts the app's classes behind a class loader of their own, as on a phone, where
 * a thread that the VM did not start finds only the system classes with FindClass.
 */
public final class AppLoader {
    private AppLoader() {}

    /** Loads className through a new loader over the jars or folders (separated by the path separator). */
    public static Class<?> load(String paths, String className) throws Exception {
        String[] parts = paths.split(File.pathSeparator);
        URL[] urls = new URL[parts.length];
        for (int i = 0; i < parts.length; i++) urls[i] = new File(parts[i]).toURI().toURL();
        return Class.forName(className, true, new URLClassLoader(urls, AppLoader.class.getClassLoader()));
    }
}
