package com.promora;

import org.playday.test.CallLog;

/** The ad SDK as the game sees it: fourteen static methods that only record that they were asked. */
public final class promorasdk {
    private promorasdk() {}

    public static void Show_Banner_Top() {          CallLog.record("Show_Banner_Top"); }
    public static void Show_Banner_Bottom() {       CallLog.record("Show_Banner_Bottom"); }
    public static void hide_Banner() {              CallLog.record("hide_Banner"); }
    public static void Show_Banner() {              CallLog.record("Show_Banner"); }
    public static void Show_More_Games() {          CallLog.record("Show_More_Games"); }
    public static void Show_Interstitial_AD() {     CallLog.record("Show_Interstitial_AD"); }
    public static void Show_Box_Landscape_Right() { CallLog.record("Show_Box_Landscape_Right"); }
    public static void Show_Box_Landscape_Left() {  CallLog.record("Show_Box_Landscape_Left"); }
    public static void Hide_Box() {                 CallLog.record("Hide_Box"); }
    public static void Show_Box_portrait_Top() {    CallLog.record("Show_Box_portrait_Top"); }
    public static void Show_Box_portrait_Center() { CallLog.record("Show_Box_portrait_Center"); }
    public static void Show_Box_portrait_Bottom() { CallLog.record("Show_Box_portrait_Bottom"); }
    public static void Show_Cross_Full_AD() {       CallLog.record("Show_Cross_Full_AD"); }
    public static void Coppa_Active() {             CallLog.record("Coppa_Active"); }
}
