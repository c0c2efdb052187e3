package org.playday.test;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/** What the Java side of the tests was asked for, in order, and the methods that are made to throw. */
public final class CallLog {
    private static final List<String> calls = new ArrayList<>();
    private static final Set<String> throwing = new HashSet<>();
    private static final Map<String, Runnable> hooks = new HashMap<>();
    private static String lastThread = "";

    private CallLog() {}

    /** Records one call of the named method, runs its hook if it has one, then throws if the
     *  method was made to throw. */
    public static void record(String method) {
        Runnable hook;
        synchronized (CallLog.class) {
            calls.add(method);
            lastThread = Thread.currentThread().getName();
            hook = hooks.remove(method);
        }
        if (hook != null) hook.run();
        synchronized (CallLog.class) {
            if (throwing.contains(method)) throw new IllegalStateException("made to throw in " + method);
        }
    }

    /** The next call of the method first runs the action, on the calling thread: a Java side
     *  that calls back into the game from inside a call of the game. */
    public static synchronized void onNextCall(String method, Runnable action) { hooks.put(method, action); }

    public static synchronized void throwIn(String... methods) {
        throwing.clear();
        throwing.addAll(Arrays.asList(methods));
    }

    /** The calls since the last take, comma separated, and forgets them. */
    public static synchronized String take() {
        String all = String.join(",", calls);
        calls.clear();
        return all;
    }

    public static synchronized String lastThread() { return lastThread; }

    /** Live threads of that name that the VM knows of (attached native threads included). */
    public static int liveThreadsNamed(String name) {
        int n = 0;
        for (Thread t : Thread.getAllStackTraces().keySet())
            if (t.getName().equals(name)) n++;
        return n;
    }

    /** For a class whose static initialiser fails. */
    static void failInitialiser(String cls) { throw new IllegalStateException("initialiser of " + cls + " failed"); }
}
