package org.playday.test;

import org.playday.game.GameLib;

import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Objects;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;

/**
 * A host app in miniature: loads the game's library the way an activity does (so
 * its load hook runs the start-up hook for real), reports the surface, steps
 * frames and taps the loading screen. A native call that left a Java exception
 * pending would surface here as that exception, thrown from the native method.
 *
 * Usage: HostHarness [--logged] MODE [ASSETS_DIR], MODE one of
 *   sdk, no-sdk, throwing   a game's life: launch, background, end, and launches after the end and a shutdown
 *                           (no-sdk: the class path lacks the ad SDK class; throwing: two of its methods throw)
 *   threads                 natives from a thread other than the game's, touches from one while it steps
 *   reentry                 natives called back from inside the game's calls into Java
 *   input                   a flood of input between two steps, and coordinates that are not numbers
 *   exit, exit-racing       the process exits with a game launched and no frame run (exit-racing:
 *                           while threads race to launch one): static teardown must not crash
 * --logged runs MODE in a child VM and also checks the native log lines it announces: the
 * native log goes to the process's standard error, out of Java's own reach.
 */
public final class HostHarness {
    // Where the loading screen's buttons come to rest, about 8.6 s after start-up.
    private static final float MORE_X = 505, MORE_Y = 90;
    private static final float PLAY_X = 505, PLAY_Y = 200;
    private static final int FRAMES_UNTIL_BUTTONS_REST = 9 * 60;
    private static final int KEY_BACK = 4;
    private static final String START_UP = "Coppa_Active,Show_Banner_Top,Show_Cross_Full_AD";
    // The native log's lines that the checks count.
    private static final String START_UP_HOOK = "main android_app_init";
    private static final String OTHER_THREAD = "refused: called from a thread other than the game's";
    private static final String FROM_INSIDE = "refused: called from inside a call of the game";

    // A child announces "MARK count fragment<TAB>what" before an action and DONE after it.
    private static final String MARK = "@@log ", DONE = "@@done";

    private static int passed, failed;

    private HostHarness() {}

    public static void main(String[] args) throws Exception {
        if (args.length > 0 && args[0].equals("--logged")) {
            runLogged(Arrays.copyOfRange(args, 1, args.length));
            return;
        }
        String mode = args.length > 0 ? args[0] : "sdk";
        String assets = args.length > 1 ? args[1] : "";
        switch (mode) {
            case "threads": threads(assets); break;
            case "reentry": reentry(assets); break;
            case "input": input(assets); break;
            case "exit": exitAfterLaunch(assets); break;
            case "exit-racing": exitWhileLaunching(assets); break;
            default: lifecycle(mode, assets); break;
        }
        finish("harness " + mode);
    }

    // ---------------------------------------------------------------- a game's life
    private static void lifecycle(String mode, String assets) {
        boolean sdk = !mode.equals("no-sdk");
        String moreGames = sdk ? "Show_More_Games" : "";
        String startUp = sdk ? START_UP : "";
        if (mode.equals("throwing")) CallLog.throwIn("Show_Banner_Top", "Show_More_Games");

        logs("loading the library runs the start-up hook", 1, START_UP_HOOK, () -> System.loadLibrary("playday_jni"));
        check("surface ready launches the game", true, GameLib.nativeSurfaceReady(assets));
        check("start-up calls, in order", startUp, CallLog.take());

        check("frames run until the buttons rest", true, steps(FRAMES_UNTIL_BUTTONS_REST));
        check("no call while the loading screen plays", "", CallLog.take());

        tap(MORE_X, MORE_Y);
        check("a tap on more games", moreGames, CallLog.take());
        tap(MORE_X, MORE_Y);
        tap(MORE_X, MORE_Y);
        check("two taps in a row, two calls", sdk ? "Show_More_Games,Show_More_Games" : "", CallLog.take());
        // A finger resting on the picture holds back no other: each finger is its own touch.
        GameLib.nativeFingerBegan(0, 512, 700);
        GameLib.nativeStep();
        GameLib.nativeFingerBegan(1, MORE_X, MORE_Y);
        GameLib.nativeFingerEnded(1, MORE_X, MORE_Y);
        GameLib.nativeStep();
        check("a tap beside a resting finger", moreGames, CallLog.take());
        GameLib.nativeFingerEnded(0, 512, 700);
        GameLib.nativeStep();
        check("the resting finger's release", "", CallLog.take());

        // The app goes to the background and comes back, its surface made anew.
        GameLib.nativePause();
        check("no frame in the background", false, GameLib.nativeStep());
        logs("a surface made again runs no start-up hook", 0, START_UP_HOOK,
             () -> check("a surface made again while the game runs", true, GameLib.nativeSurfaceReady(assets)));
        check("relaunches nothing: no start-up calls", "", CallLog.take());
        GameLib.nativeResume();
        check("frames again in the foreground", true, GameLib.nativeStep());
        tap(MORE_X, MORE_Y);
        check("the loading screen goes on where it stood: its buttons rest", moreGames, CallLog.take());

        GameLib.nativeKeyReleased(KEY_BACK);
        check("a back key on the loading screen changes nothing", true, steps(60));
        endTheGame();

        // The host finishes its activity; Android keeps the process and the library, and the
        // next activity makes a surface of its own.
        logs("a launch after the end runs the start-up hook again", 1, START_UP_HOOK,
             () -> check("a surface after the end launches a fresh game", true, GameLib.nativeSurfaceReady(assets)));
        check("with the start-up calls", startUp, CallLog.take());
        playsAFreshLoadingScreen(moreGames);

        GameLib.nativeShutdown();
        check("no frame after shutdown", false, GameLib.nativeStep());
        logs("a launch after a shutdown runs the start-up hook again", 1, START_UP_HOOK,
             () -> check("a surface after a shutdown launches a fresh game", true, GameLib.nativeSurfaceReady(assets)));
        check("with the start-up calls", startUp, CallLog.take());
        playsAFreshLoadingScreen(moreGames);
        GameLib.nativeShutdown();
    }

    // From the loading screen through the main menu to its back key, which ends the game.
    private static void endTheGame() {
        tap(PLAY_X, PLAY_Y);
        check("the game goes on past the loading screen", true, steps(120));
        check("and has not ended", false, GameLib.nativeHasEnded());
        GameLib.nativeKeyReleased(KEY_BACK);
        GameLib.nativeStep();
        check("a back key on the main menu ends it", true, GameLib.nativeHasEnded());
    }

    private static void playsAFreshLoadingScreen(String moreGames) {
        check("a fresh game has not ended", false, GameLib.nativeHasEnded());
        tap(MORE_X, MORE_Y);
        check("its more games button is still below the window", "", CallLog.take());
        check("its loading screen plays", true, steps(FRAMES_UNTIL_BUTTONS_REST));
        tap(MORE_X, MORE_Y);
        check("and its buttons come to rest", moreGames, CallLog.take());
    }

    // ---------------------------------------------------------------- other threads
    private static void threads(String assets) throws Exception {
        System.loadLibrary("playday_jni");
        check("surface ready launches the game", true, GameLib.nativeSurfaceReady(assets));
        check("start-up calls", START_UP, CallLog.take());
        check("frames run until the buttons rest", true, steps(FRAMES_UNTIL_BUTTONS_REST));

        ExecutorService other = Executors.newSingleThreadExecutor();
        logs("five natives from another thread, five refusals", 5, OTHER_THREAD, () -> on(other, () -> {
            check("a step from another thread is refused", false, GameLib.nativeStep());
            GameLib.nativePause();
            GameLib.nativeResume();
            check("a surface from another thread is refused", false, GameLib.nativeSurfaceReady(assets));
            GameLib.nativeShutdown();
            check("whether the game ended may be asked from any thread", false, GameLib.nativeHasEnded());
        }));
        check("the game thread still steps: neither paused nor shut down", true, GameLib.nativeStep());
        check("and nothing was launched again", "", CallLog.take());

        // Taps from another thread made while a frame runs (here: inside its call into Java)
        // wait for the next frame.
        final int tapsDuringAFrame = 100;
        CallLog.onNextCall("Show_More_Games", () -> on(other, () -> {
            for (int i = 0; i < tapsDuringAFrame; i++) {
                GameLib.nativeTouchBegan(MORE_X, MORE_Y);
                GameLib.nativeTouchEnded(MORE_X, MORE_Y);
            }
        }));
        tap(MORE_X, MORE_Y);
        check("a frame during which another thread taps brings only its own tap", 1, count(CallLog.take()));
        GameLib.nativeStep();
        check("the other thread's taps come with the next frame", tapsDuringAFrame, count(CallLog.take()));

        // A toucher thread taps more games while this one steps frames.
        final int taps = 2000;
        final boolean[] stepping = {false};
        Thread toucher = new Thread(() -> {
            synchronized (stepping) {
                while (!stepping[0]) {
                    try { stepping.wait(); } catch (InterruptedException e) { return; }
                }
            }
            for (int i = 0; i < taps; i++) {
                GameLib.nativeTouchBegan(MORE_X, MORE_Y);
                GameLib.nativeTouchEnded(MORE_X, MORE_Y);
                Thread.yield();
            }
        }, "toucher");
        toucher.start();
        synchronized (stepping) {
            stepping[0] = true;
            stepping.notifyAll();
        }
        int frames = 0;
        boolean all = true;
        while (toucher.isAlive()) {
            all &= GameLib.nativeStep();
            frames++;
        }
        toucher.join();
        all &= GameLib.nativeStep();
        System.out.println("info the toucher's taps came during " + frames + " frames");
        check("frames ran while the touches came", true, all);
        check("every tap from the toucher arrived once", taps, count(CallLog.take()));

        // After the end the next activity's thread launches, and becomes the game's.
        endTheGame();
        on(other, () -> {
            check("another thread launches a fresh game after the end", true, GameLib.nativeSurfaceReady(assets));
            check("with the start-up calls", START_UP, CallLog.take());
            check("and steps it", true, steps(10));
        });
        logs("the old game thread is no longer the game's", 1, OTHER_THREAD,
             () -> check("a step from the old game thread is refused", false, GameLib.nativeStep()));
        on(other, () -> {
            check("the new game thread steps on", true, GameLib.nativeStep());
            GameLib.nativeShutdown();
            check("and shuts it down", false, GameLib.nativeStep());
        });
        other.shutdown();
        other.awaitTermination(10, TimeUnit.SECONDS);
    }

    // ---------------------------------------------------------------- calls back from Java
    private static void reentry(String assets) {
        System.loadLibrary("playday_jni");

        // A shutdown from inside the launch's first ad call: the launch ends, then the game goes.
        CallLog.onNextCall("Coppa_Active", GameLib::nativeShutdown);
        check("a launch shut down from inside its first call runs no game", false, GameLib.nativeSurfaceReady(assets));
        check("the launch went on to its end", START_UP, CallLog.take());
        check("no frame after that shutdown", false, GameLib.nativeStep());
        check("a surface after it launches a fresh game", true, GameLib.nativeSurfaceReady(assets));
        check("with the start-up calls", START_UP, CallLog.take());
        check("frames run until the buttons rest", true, steps(FRAMES_UNTIL_BUTTONS_REST));

        // Natives from inside a call of a frame: refused, and input waits for the next frame.
        CallLog.onNextCall("Show_More_Games", () -> {
            check("a step from inside a call is refused", false, GameLib.nativeStep());
            GameLib.nativePause();
            GameLib.nativeResume();
            check("a surface from inside a call is refused", false, GameLib.nativeSurfaceReady(assets));
            check("whether the game ended may be asked from inside", false, GameLib.nativeHasEnded());
            GameLib.nativeTouchBegan(MORE_X, MORE_Y);
            GameLib.nativeTouchEnded(MORE_X, MORE_Y);
        });
        logs("four natives from inside a call, four refusals", 4, FROM_INSIDE, () -> tap(MORE_X, MORE_Y));
        check("the tap's call", "Show_More_Games", CallLog.take());
        check("the next frame runs", true, GameLib.nativeStep());
        check("and brings the tap queued from inside", "Show_More_Games", CallLog.take());

        // A shutdown from inside a call of a frame: the frame ends, then the game goes.
        CallLog.onNextCall("Show_More_Games", GameLib::nativeShutdown);
        GameLib.nativeTouchBegan(MORE_X, MORE_Y);
        check("the frame in which the shutdown was asked ends", true, GameLib.nativeStep());
        check("its call", "Show_More_Games", CallLog.take());
        check("no frame after it", false, GameLib.nativeStep());
        check("a surface after it launches a fresh game", true, GameLib.nativeSurfaceReady(assets));
        check("with the start-up calls", START_UP, CallLog.take());
        check("which runs", true, steps(60));
        GameLib.nativeShutdown();
    }

    // ---------------------------------------------------------------- input the host floods or garbles
    private static final int MAX_QUEUED = 4096;  // the library's bound of input between two steps

    private static void input(String assets) {
        System.loadLibrary("playday_jni");
        check("surface ready launches the game", true, GameLib.nativeSurfaceReady(assets));
        CallLog.take();
        check("frames run until the buttons rest", true, steps(FRAMES_UNTIL_BUTTONS_REST));

        // Far more taps than the queue holds: it keeps its bound, refusing whole taps with one line.
        logs("a full queue says so once", 1, "the input queue is full", () -> {
            for (int i = 0; i < 200_000; i++) {
                GameLib.nativeTouchBegan(MORE_X, MORE_Y);
                GameLib.nativeTouchEnded(MORE_X, MORE_Y);
            }
        });
        GameLib.nativeStep();
        check("a flood of taps: the queue's worth of them arrives", MAX_QUEUED / 2, count(CallLog.take()));
        tap(MORE_X, MORE_Y);
        check("and the next tap after it", 1, count(CallLog.take()));

        // A touch whose moves overflow the queue: the oldest moves go, its down and up stay.
        GameLib.nativeTouchBegan(MORE_X, MORE_Y);
        for (int i = 0; i < 3 * MAX_QUEUED; i++) GameLib.nativeTouchMoved(MORE_X + (i % 3), MORE_Y);
        GameLib.nativeTouchEnded(MORE_X, MORE_Y);
        GameLib.nativeStep();
        check("a touch of endless moves still lands", 1, count(CallLog.take()));

        // Coordinates that are not numbers.
        logs("a move to infinity is refused with a line", 1, "nativeTouchMoved refused: a coordinate is not a finite number", () -> {
            GameLib.nativeTouchBegan(MORE_X, MORE_Y);
            GameLib.nativeTouchMoved(Float.POSITIVE_INFINITY, MORE_Y);
            GameLib.nativeTouchEnded(MORE_X, MORE_Y);
            GameLib.nativeStep();
        });
        check("the touch around it lands", 1, count(CallLog.take()));
        logs("a touch begun at NaN is refused with a line", 1, "nativeTouchBegan refused: a coordinate is not a finite number", () -> {
            GameLib.nativeTouchBegan(Float.NaN, MORE_Y);
            GameLib.nativeTouchMoved(MORE_X, MORE_Y);
            GameLib.nativeTouchEnded(MORE_X, MORE_Y);
            GameLib.nativeStep();
        });
        check("with its moves and its up", "", CallLog.take());
        GameLib.nativeTouchBegan(MORE_X, MORE_Y);
        GameLib.nativeTouchEnded(Float.NEGATIVE_INFINITY, Float.NaN);
        GameLib.nativeStep();
        check("an up at infinity ends its touch where it last was", 1, count(CallLog.take()));
        tap(MORE_X, MORE_Y);
        check("and taps land after all that", 1, count(CallLog.take()));

        // Each finger is refused or taken on its own: a second finger begun at NaN takes
        // nothing from the first, whose up still arrives, so the same finger taps again.
        GameLib.nativeFingerBegan(0, 512, 700);
        logs("a second finger begun at NaN is refused", 1, "nativeTouchBegan refused", () ->
            GameLib.nativeFingerBegan(1, Float.NaN, MORE_Y));
        GameLib.nativeFingerEnded(0, 512, 700);
        GameLib.nativeFingerEnded(1, MORE_X, MORE_Y);
        GameLib.nativeStep();
        GameLib.nativeFingerBegan(0, MORE_X, MORE_Y);
        GameLib.nativeFingerEnded(0, MORE_X, MORE_Y);
        GameLib.nativeStep();
        check("the first finger let go, its next tap lands", 1, count(CallLog.take()));
        GameLib.nativeShutdown();
    }

    // ---------------------------------------------------------------- exit with a game alive
    // A fresh launch after the old game was shut down, then the process ends (finish calls
    // System.exit) without a frame or a shutdown: the exit handlers run with the engine alive.
    private static void exitAfterLaunch(String assets) {
        System.loadLibrary("playday_jni");
        check("surface ready launches the game", true, GameLib.nativeSurfaceReady(assets));
        check("frames run", true, steps(10));
        GameLib.nativeShutdown();
        check("a fresh launch after the shutdown", true, GameLib.nativeSurfaceReady(assets));
        GameLib.nativeTouchBegan(PLAY_X, PLAY_Y);  // input waiting in the queue at exit
    }

    // Threads launch, step and tap while the main thread ends the process.
    private static void exitWhileLaunching(String assets) throws Exception {
        System.loadLibrary("playday_jni");
        final int racers = 4;
        final java.util.concurrent.CountDownLatch started = new java.util.concurrent.CountDownLatch(racers);
        final int[] launched = {0};
        for (int i = 0; i < racers; i++) {
            Thread t = new Thread(() -> {
                started.countDown();
                if (GameLib.nativeSurfaceReady(assets)) {
                    synchronized (launched) { launched[0]++; }
                }
                for (;;) {
                    GameLib.nativeTouchBegan(PLAY_X, PLAY_Y);
                    GameLib.nativeStep();
                    GameLib.nativeShutdown();
                    GameLib.nativeSurfaceReady(assets);
                    Thread.yield();
                }
            }, "racer-" + i);
            t.setDaemon(true);
            t.start();
        }
        started.await();
        Thread.sleep(50);
        synchronized (launched) {
            check("threads racing to launch: at least one launched", true, launched[0] >= 1);
        }
    }

    // ---------------------------------------------------------------- helpers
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

    // How many more games calls a take of the call log holds; -1 if it holds any other call.
    private static int count(String calls) {
        if (calls.isEmpty()) return 0;
        String[] all = calls.split(",");
        for (String call : all)
            if (!call.equals("Show_More_Games")) return -1;
        return all.length;
    }

    // Runs the action on that thread and waits for it.
    private static void on(ExecutorService thread, Runnable action) {
        try {
            thread.submit(action).get();
        } catch (Exception e) {
            check("the action on the other thread ran", "", e.toString());
        }
    }

    // Has the parent count the native log lines holding the fragment while the action runs.
    private static void logs(String what, int lines, String fragment, Runnable action) {
        System.err.println(MARK + lines + " " + fragment + "\t" + what);
        action.run();
        System.err.println(DONE);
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

    private static void finish(String who) {
        System.out.println(who + ": " + passed + " passed, " + failed + " failed");
        System.out.flush();
        System.exit(failed == 0 ? 0 : 1);
    }

    // ---------------------------------------------------------------- the parent of --logged
    private static void runLogged(String[] args) throws Exception {
        List<String> command = new ArrayList<>(List.of(
            Paths.get(System.getProperty("java.home"), "bin", "java").toString(), "-Xcheck:jni",
            "-Djava.library.path=" + System.getProperty("java.library.path"),
            "-cp", System.getProperty("java.class.path"), HostHarness.class.getName()));
        command.addAll(Arrays.asList(args));
        Process child = new ProcessBuilder(command).redirectOutput(ProcessBuilder.Redirect.INHERIT).start();

        String what = null, fragment = null;
        int expected = 0, seen = 0;
        try (BufferedReader err = new BufferedReader(new InputStreamReader(child.getErrorStream()))) {
            for (String line; (line = err.readLine()) != null; ) {
                System.err.println(line);
                if (line.startsWith(MARK)) {
                    String[] parts = line.substring(MARK.length()).split("\t", 2);
                    int space = parts[0].indexOf(' ');
                    expected = Integer.parseInt(parts[0].substring(0, space));
                    fragment = parts[0].substring(space + 1);
                    what = parts.length > 1 ? parts[1] : fragment;
                    seen = 0;
                } else if (line.equals(DONE) && what != null) {
                    check("log: " + what, expected + " x [" + fragment + "]", seen + " x [" + fragment + "]");
                    what = fragment = null;
                } else if (fragment != null && line.contains(fragment)) {
                    seen++;
                }
            }
        }
        check("the host ran to its end", null, what);
        check("and exited with status 0", 0, child.waitFor());
        finish("logged " + String.join(" ", args));
    }
}
