package org.playday.game;

/**
 * The game's native side, as the host app sees it. The host loads the library
 * ("playday_jni": its load hook keeps the VM, captures the app's class loader
 * through the host activity class and installs the game's delegate), then calls
 * these from the one thread that runs the game: the surface, then a step per
 * frame, with input and the app's lifecycle in between.
 *
 * While a game runs, the surface, step, pause, resume and shutdown natives called
 * from another thread, or from inside a call of the game (a Java method the game
 * called calling back), are refused with one log line; a shutdown from inside a
 * call is done when that call returns. Touches and keys may come from any thread.
 */
public final class GameLib {
    private GameLib() {}

    /** The drawing surface exists: builds the engine and launches the game, its thread the game's.
     *  A surface made again while the game runs changes nothing; after the game ended or was shut
     *  down, it launches a fresh one (from any thread). True when a game runs after the call.
     *  assetsRoot is the folder of the game's pictures and sounds; empty for the default. */
    public static native boolean nativeSurfaceReady(String assetsRoot);

    /** One frame of 1/60 s; false when no frame ran (not launched, in the background, or ended). */
    public static native boolean nativeStep();

    /** The game has ended (the player left it): the host finishes its activity. Any thread. */
    public static native boolean nativeHasEnded();

    /** A touch in design units (1024 x 768, origin bottom left), delivered with the next frame. */
    public static native void nativeTouchBegan(float x, float y);
    public static native void nativeTouchMoved(float x, float y);
    public static native void nativeTouchEnded(float x, float y);
    /** The same for one finger of several, by its pointer id (MotionEvent.getPointerId): each
     *  finger is its own touch, its moves and its end going where its beginning went. The
     *  three above are pointer 0. */
    public static native void nativeFingerBegan(int pointerId, float x, float y);
    public static native void nativeFingerMoved(int pointerId, float x, float y);
    public static native void nativeFingerEnded(int pointerId, float x, float y);

    /** A key released, as an Android key code (4 is back). */
    public static native void nativeKeyReleased(int keyCode);

    /** The app goes to the background / comes back. */
    public static native void nativePause();
    public static native void nativeResume();

    /** Tears the engine and the game's delegate down (tests and hosts that end the game);
     *  the next surface launches a fresh game. */
    public static native void nativeShutdown();
}
