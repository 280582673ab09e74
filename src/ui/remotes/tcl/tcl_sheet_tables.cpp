/*
 * Holds the fixed rows of the apps and inputs sheets. Each list is built on the first call and
 * then handed out by const reference, so callers share one copy that lives until the program ends.
 */
#include "ui/remotes/tcl/tcl_sheet_tables.h"

namespace kelzo::tcl {

const QList<TclAppEntry> &tclApps()
{
    // Columns follow TclAppEntry: id, label, icon, package. They are all strings, so two swapped
    // columns would still compile.
    static const QList<TclAppEntry> apps{
        {"youtube", "YouTube", "play_circle_outline", "com.google.android.youtube.tv"},
        {"netflix", "Netflix", "movie", "com.netflix.ninja"},
        {"disney", "Disney+", "castle", "com.disney.disneyplus"},
        {"prime", "Prime Video", "live_tv", "com.amazon.amazonvideo.livingroom"},
        {"prime_fire", "Prime (Fire)", "live_tv", "com.amazon.avod"},
        {"peacock", "Peacock", "tv", "com.peacocktv.peacockandroid"},
        {"peacock_fire", "Peacock (Fire)", "tv", "com.peacock.peacockfiretv"},
        {"hulu", "Hulu", "tv", "com.hulu.livingroomplus"},
        {"max", "Max", "stream", "com.wbd.stream"},
        {"hbo_fire", "HBO (Fire)", "stream", "com.hbo.hbonow"},
        {"youtube_fire", "YouTube (Fire)", "play_circle_outline", "com.amazon.firetv.youtube"},
        {"apple_tv", "Apple TV", "tv", "com.apple.atve.androidtv.appletv"},
        {"plex", "Plex", "video_collection", "com.plexapp.android"},
        {"spotify", "Spotify", "music_note", "com.spotify.tv.android"},
        {"settings", "Settings", "settings", "com.android.tv.settings"},
    };
    return apps;
}

const QList<TclInputEntry> &tclInputs()
{
    // The two numbers are adbCode, then lanCode: HDMI 1 is 243 over ADB and 31 over the LAN
    // channel. Both are int, so their order matters and the compiler does not check it.
    static const QList<TclInputEntry> inputs{
        {"hdmi_1", "HDMI 1", "settings_input_hdmi", 243, 31},
        {"hdmi_2", "HDMI 2", "settings_input_hdmi", 244, 31},
        {"hdmi_3", "HDMI 3", "settings_input_hdmi", 245, 31},
        {"hdmi_4", "HDMI 4 (eARC)", "settings_input_hdmi", 246, 31},
        {"av_composite", "AV / Composite", "settings_input_composite", 247, 31},
        {"input_dialog", "Inputs Menu (OSD)", "input", 178, 31},
    };
    return inputs;
}

} // namespace kelzo::tcl
