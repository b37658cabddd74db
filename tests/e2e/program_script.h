// What the whole-program tests share: the program run from a shell script
// under a virtual X server, with a state folder of its own.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/handover.h"
#include "support/external_tools.h"

namespace qztest {

// The first of the tools that is not installed; empty when all are.
inline std::string missingTool(std::initializer_list<const char*> tools) {
  for (const char* tool : tools)
    if (!haveTool(tool)) return tool;
  return {};
}

// Makes a state folder whose preferences skip the tip of the day, as a
// returning user's would, so nothing covers the picture, and save with the
// file requester alone (the format is chosen in it), unless the format is to
// be asked for first as it is by default; false on failure.
inline bool makeQuietState(const std::string& state, bool formatAskedFirst = false) {
  const std::string prefs = state + "/Data/Prefs";
  const std::string fileRequesterAlone =
      formatAskedFirst ? std::string()
                       : " && printf 'QuillantrixPrefs\\n{\\n\\tQz_SetFileRequesterTypePrefs,\\t1,\\n}\\n' > '" + prefs +
                             "/QuillantrixPrefs.QzStr'";
  return std::system(("mkdir -p '" + prefs + "' && echo 0,0 > '" + prefs + "/TipOfTheDayPrefs'" + fileRequesterAlone)
                         .c_str()) == 0;
}

// Shell functions for scripts that look at the screen: `shot FILE` saves
// it; `same A B` is true when two saved screens are alike; `steady` waits
// (20 looks at most) until the screen stands still; `waitForColour RRGGBB
// [PIXELS]` waits until at least that many pixels (1 unless given) show
// that colour, so a screen not drawn yet is never taken for a still one;
// `waitForChange FILE PIXELS` waits until more than that many pixels differ
// from the saved screen, and `changed A B` until any does, saving the
// screen as B. They look 120 times, a quarter of a second apart, and fail
// when they give up. `region GEOMETRY FILE` saves a part of the screen
// (WxH+X+Y); `waitForRegion GEOMETRY FILE` waits until that part shows the
// saved picture, `waitForRegionChange GEOMETRY FILE` until it no longer
// does; they look for a minute at most, however slow each look.
// `countColour FILE RRGGBB [GEOMETRY]` prints how many pixels of a picture
// (in its part WxH+X+Y when given) are exactly that colour: they are made
// clear and counted in the alpha channel, so black counts as any colour.
// `typeIntoField X Y TEXT` clicks the field at X Y and at once selects its
// text and types TEXT over it, as a quick typist does: the keys reach the
// field even when the program opens it for the click only after they came.
inline std::string screenFunctionLines() {
  return "shot() { xwd -root -silent > \"$1\"; }\n"
         "same() { [ \"$(compare -metric AE \"$1\" \"$2\" null: 2>&1)\" = 0 ]; }\n"
         "steady() { i=0; shot steady.xwd; while [ $i -lt 20 ]; do sleep 0.5; shot now.xwd; "
         "same steady.xwd now.xwd && return; mv now.xwd steady.xwd; i=$((i+1)); done; }\n"
         "countColour() { convert \"$1\" ${3:+-crop \"$3\" +repage} -alpha off -transparent \"#$2\" -alpha extract "
         "-format '%[fx:round((1-mean)*w*h)]' info: 2>/dev/null; }\n"
         "waitForColour() { i=0; while [ $i -lt 120 ]; do shot colour.xwd; n=$(countColour colour.xwd \"$1\"); "
         "[ \"${n:-0}\" -ge \"${2:-1}\" ] && return; sleep 0.25; i=$((i+1)); done; return 1; }\n"
         "waitForChange() { i=0; while [ $i -lt 120 ]; do shot change.xwd; "
         "n=$(compare -metric AE \"$1\" change.xwd null: 2>&1 | awk '{printf \"%d\", $1}'); "
         "[ \"${n:-0}\" -gt \"$2\" ] && return; sleep 0.25; i=$((i+1)); done; return 1; }\n"
         "changed() { waitForChange \"$1\" 0 && mv change.xwd \"$2\"; }\n"
         "region() { shot region.xwd && convert region.xwd -crop \"$1\" +repage \"$2\"; }\n"
         "waitForRegion() { end=$(($(date +%s) + 60)); while [ $(date +%s) -le $end ]; do region \"$1\" look.png; "
         "same look.png \"$2\" && return; sleep 0.25; done; return 1; }\n"
         "waitForRegionChange() { end=$(($(date +%s) + 60)); while [ $(date +%s) -le $end ]; do region \"$1\" look.png; "
         "same look.png \"$2\" || return 0; sleep 0.25; done; return 1; }\n"
         "typeIntoField() { xdotool mousemove \"$1\" \"$2\" click 1 key ctrl+a && xdotool type \"$3\"; }\n";
}

// A shell command writing the threads' stacks of the program in $P to the
// file, where gdb is installed.
inline std::string stacksCommand(const std::string& file) {
  return "{ command -v gdb >/dev/null && gdb -p $P -batch -ex 'thread apply all bt' > " + file + " 2>&1; }";
}

// The script's first lines: the screen functions above, the program
// started in `folder` on `picture` (`environment` added to its own, its
// errors in err.log, its process in $P), then a wait until its hand-over
// socket opens, the picture's colour shows on the screen and the screen
// stands still. A picture that does not show has the program's stacks
// written to stall.txt.
inline std::string programStartLines(const std::string& program, const std::string& state, const std::string& folder,
                                     const std::string& picture, const std::string& colour,
                                     const std::string& environment = {}) {
  return screenFunctionLines() + "export QZ_HOST=x11 QZ_STATE_DIR='" + state + "'" +
         (environment.empty() ? "" : " " + environment) + "\n" + "cd '" + folder + "'\n" + "'" + program + "' " +
         picture + " 2>err.log &\n" + "P=$!\n" + "i=0; while [ ! -S '" + qz::handover::socketPath(state) +
         "' ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n" + "waitForColour " + colour + " || " +
         stacksCommand("stall.txt") + "\nsteady\n";
}

// The script's lines that stop the program with the signal (TERM unless
// given) and write its exit status to `statusFile`; one still running
// `seconds` later has its threads' stacks written to stacks.txt and is
// killed, its status then 137.
inline std::string stopLines(int seconds, const std::string& statusFile, const std::string& signal = "TERM") {
  return "kill -" + signal + " $P\n(sleep " + std::to_string(seconds) + "; if kill -0 $P 2>/dev/null; then " +
         stacksCommand("stacks.txt") + "; kill -KILL $P; fi) & W=$!\n" + "wait $P; echo $? > " + statusFile +
         "; kill $W 2>/dev/null\n";
}

// Runs the script under a virtual X server of that screen size and depth,
// `seconds` at most (each of its waits is bounded; the bound catches a tool
// that hangs); true when it ended by itself, not by the bound.
inline bool runUnderVirtualX(const std::string& script, const std::string& screen = "1024x768", int seconds = 240,
                             int depth = 24) {
  constexpr int kTimedOut = 124;  // timeout's status when the bound ended it
  const int status = std::system(("timeout " + std::to_string(seconds) + " " +
                                  onVirtualDisplay(screen + "x" + std::to_string(depth)) +
                                  "sh '" + script + "' >/dev/null 2>&1")
                                     .c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) != kTimedOut;
}

}  // namespace qztest
