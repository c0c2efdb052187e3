package org.playday.test;

import org.playday.game.GameLib;

import java.util.Objects;

/**
 * A host app in miniature: loads the game's library the way an activity does (so
 * its load hook runs the start-up hook for real), reports the surface, steps
 * frames and taps the loading screen. A native call that left a Java exception
 * pending would surface here as that exception, thrown from the native method.
 *
 * Usage: HostHarness sdk|no-sdk|throwing [ASSETS_DIR]   (no-sdk: the class path lacks the ad SDK class)
 */
public final class HostHarness {
    // Where the loading screen's buttons come to rest, about 8.6 s after start-up.
    private static final float MORE_X = 505, MORE_Y = 90;
    private static final float PLAY_X = 505, PLAY_Y = 200;
    private static final int FRAMES_UNTIL_BUTTONS_REST = 9 * 60;
    private static final String START_UP = "Coppa_Active,Show_Banner_Top,Show_Cross_Full_AD";

    private static int passed, failed;

    private HostHarness() {}

    public static void main(String[] args) {
        String mode = args.length > 0 ? args[0] : "sdk";
        boolean sdk = !mode.equals("no-sdk");
        if (mode.equals("throwing")) CallLog.throwIn("Show_Banner_Top", "Show_More_Games");

        System.loadLibrary("playday_jni");
        check("surface ready launches the game", true, GameLib.nativeSurfaceReady(args.length > 1 ? args[1] : ""));
        check("start-up calls, in order", sdk ? START_UP : "", CallLog.take());

        check("frames run until the buttons rest", true, steps(FRAMES_UNTIL_BUTTONS_REST));
        check("no call while the loading screen plays", "", CallLog.take());

        tap(MORE_X, MORE_Y);
        check("a tap on more games", sdk ? "Show_More_Games" : "", CallLog.take());
        tap(MORE_X, MORE_Y);
        tap(MORE_X, MORE_Y);
        check("two taps in a row, two calls", sdk ? "Show_More_Games,Show_More_Games" : "", CallLog.take());

        GameLib.nativePause();
        check("no frame in the background", false, GameLib.nativeStep());
        GameLib.nativeResume();
        check("frames again in the foreground", true, GameLib.nativeStep());

        GameLib.nativeKeyReleased(4);
        check("a back key on the loading screen changes nothing", true, steps(60));
        tap(PLAY_X, PLAY_Y);
        check("the game goes on past the loading screen", true, steps(120));
        check("and has not ended", false, GameLib.nativeHasEnded());
        GameLib.nativeKeyReleased(4);
        GameLib.nativeStep();
        check("a back key on the main menu ends it", true, GameLib.nativeHasEnded());

        GameLib.nativeShutdown();
        check("no frame after shutdown", false, GameLib.nativeStep());

        System.out.println("harness " + mode + ": " + passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }

    private static boolean steps(int n) {
        boolean all = true;
        for (int i = 0; i < n; i++) all &= GameLib.nativeStep();
        return all;
    }

    private static void tap(float x, float y) {
        GameLib.nativeTouchBegan(x, y);
        GameLib.nativeTouchEnded(x, y);
        GameLib.nativeStep();
    }

    private static void check(String what, Object expected, Object actual) {
        if (Objects.equals(expected, actual)) {
            passed++;
            System.out.println("ok   " + what);
        } else {
            failed++;
            System.out.println("FAIL " + what + ": expected [" + expected + "], got [" + actual + "]");
        }
    }
}
