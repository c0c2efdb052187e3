package org.playday.test;

/** A class that cannot be initialised: looking up its method must not leave the exception pending. */
public final class BrokenInit {
    static { CallLog.failInitialiser("BrokenInit"); }

    private BrokenInit() {}

    public static void Call() { CallLog.record("BrokenInit.Call"); }
}
