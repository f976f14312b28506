// The documents that ship with the base data: the game's help page, whose
// "Console Commands" section is made from the console's own tables so it
// lists exactly the words the game answers, and the sample brick palette
// that the map editor's palette dialog points mappers to.
#include <algorithm>
#include <string>
#include <vector>

#include "game/assets/bitmap_ex.h"
#include "game/console/console_exec.h"
#include "game/console/console_vars.h"
#include "tools/mkbase/mkbase.h"
#include "tools/mkbase/sheet.h"

namespace mkbase {

namespace {

// Makes text fit for HTML content and quoted attributes. Each input character is handled once, so
// the ampersand of an entity just written is not escaped again: a<b becomes a&lt;b.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The range a number variable is clamped to, or empty for other forms.
std::string RangeText(const vrl::VarRow& row) {
  // Switches and colours get fixed wording and ignore lo and hi; the number forms leave the switch
  // and use the limits below.
  switch (row.form) {
    case vrl::VarForm::kSwitch:
    case vrl::VarForm::kPlainSwitch:
      return "0 or 1";
    case vrl::VarForm::kColor:
      return "colour";
    case vrl::VarForm::kNumber:
    case vrl::VarForm::kHeld:
    case vrl::VarForm::kFloat:
      break;
  }
  // Both limits at zero stand for no range, and the table cell stays empty. A row with only one
  // limit at zero still prints, such as 0 to 10.
  if (row.lo == 0 && row.hi == 0) return "";
  return std::to_string(row.lo) + " to " + std::to_string(row.hi);
}

// Ready-made HTML that goes out without Escape, so special characters in it must be written as
// entities by hand. The raw string ends at the first closing parenthesis followed by a double
// quote, so the text must not contain that pair. It leaves body and html open for BuildGameHelp to
// close.
constexpr char kHead[] = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Vorlane help</title>
<style>
body { font-family: sans-serif; max-width: 52em; margin: 2em auto; line-height: 1.45; color: #222; }
h1, h2 { color: #1c3d6e; } h2 { border-bottom: 1px solid #ccd; }
code { background: #eef; padding: 0 .25em; } td { padding: .1em .8em .1em 0; vertical-align: top; }
ul.words { columns: 4; list-style: none; padding: 0; }
</style>
</head>
<body>
<h1>Vorlane</h1>
<p>Vorlane is a fast side-view arena shooter for up to eight players: DeathMatch, Teamplay, Capture The
Flag, Rail Arena, Rare Zevev, Practice and Domination, against friends on one keyboard, over the local
network, over the internet, or against bots from a plug-in.</p>

<h2>Starting</h2>
<p>Run <code>vrl</code>. The main menu offers a local game, multiplayer, demos, the player properties, the
controls and the setup page. The settings program <code>setup</code> chooses the video mode and the sound
and starts the game. Everything the menus do can also be typed at the console.</p>
<table>
<tr><td><code>+map name</code></td><td>host a game on that map at start</td></tr>
<tr><td><code>+connect address</code></td><td>join the server at that address at start</td></tr>
<tr><td><code>+demo name</code></td><td>play that demo at start</td></tr>
<tr><td><code>+exec name</code></td><td>run that configuration file after the start-up files</td></tr>
<tr><td><code>+game folder</code></td><td>search that game folder beside the program before <code>basevrl</code></td></tr>
<tr><td><code>+dll file</code></td><td>the bot plug-in to load instead of <code>bot.so</code></td></tr>
<tr><td><code>+orbana</code></td><td>open the online server list at start</td></tr>
<tr><td><code>+dontsavecfg</code></td><td>do not write <code>vrlconfig.cfg</code> at exit</td></tr>
<tr><td><code>+nosound</code>, <code>+nogamma</code>, <code>+gowindow</code>, <code>+16bit</code>, <code>+nonet</code>, <code>+protected</code>, <code>+showinput</code></td>
<td>no sound; leave the display gamma alone; a window instead of the full screen; low bit depth; skip the
local address lookup; keep the server name; print every held key each frame</td></tr>
</table>

<h2>The console</h2>
<p>The key under Escape (or the backslash key) opens the drop-down console. Type a command or a variable's name and press Enter:
a variable's name alone prints its value, default and range; the name followed by a value sets it. Tab
completes a word, the arrow keys walk through the lines typed before. Configuration files are lists of
console lines: <code>vrlconfig.cfg</code> is written at exit with every setting, <code>autoexec.cfg</code>
runs at every start, and <code>exec name</code> runs any other. Keys are bound to console lines with
<code>bind</code>.</p>

<h2>Playing over the network</h2>
<p>A server is hosted with <code>map name</code> (or from the multiplayer page); clients join with
<code>connect address</code> or pick it from the local network list. The default port is 29991 (UDP).
Players may call votes (<code>callvote</code>), and an administrator who knows the remote console
password set on the server with <code>rconpassword</code> may run server commands from a client with
<code>rcon</code>.</p>

<h2>Demos</h2>
<p><code>record name</code> records the match into <code>demos/name.vdm</code> until <code>stoprecord</code>;
<code>demo name</code> plays one back. The demos page of the menu lists them.</p>

<h2>Files</h2>
<p>Everything the game reads lives in <code>basevrl</code> beside the program: maps in <code>maps</code>,
demos in <code>demos</code>, player models in <code>models</code>, pictures in <code>custom</code>, the
settings file <code>vrlsetup.ini</code>, the map rotation <code>maplist.txt</code> and the log
<code>LOG.txt</code>.</p>
)";

}  // namespace

// Appends two lists to the fixed head: first the words that are not variables, then a table of the
// variables. Both are read from the console's tables at build time, so a new command or variable
// appears here without an edit, while the prose in kHead has to be kept in step by hand.
std::string BuildGameHelp() {
  std::string out = kHead;
  // The id lets a link jump straight to this section, so renaming it breaks such links.
  out += "\n<h2 id=\"console-commands\">Console Commands</h2>\n";
  out += "<p>Every word the console answers. Commands:</p>\n<ul class=\"words\">\n";
  std::vector<std::string> vars;
  // Collects the names first, because the command list is written before the variable table and
  // must already know what to leave out.
  for (const auto& row : vrl::VarTable()) vars.push_back(row.name);
  // The words the console completes from; variables are listed apart with
  // their defaults, so a word that is both stays there.
  const std::vector<std::string> listed = vrl::CommandListWords();
  // Keeps the order of CommandListWords. With words a and b and variables b and c, a is listed
  // here, b goes to the table, and c appears in neither.
  for (const auto& w : listed)
    if (std::find(vars.begin(), vars.end(), w) == vars.end()) out += "<li><code>" + Escape(w) + "</code></li>\n";
  out += "</ul>\n<p>Variables (the name alone prints the value; the name and a value sets it):</p>\n";
  out += "<table>\n<tr><th>variable</th><th>default</th><th>range</th></tr>\n";
  for (const auto& row : vrl::VarTable()) {
    // Without this test the table would publish variables that the console leaves out of its
    // completion words.
    if (std::find(listed.begin(), listed.end(), row.name) == listed.end()) continue;  // a secret word
    // Names, defaults and ranges all go through Escape, since a default may hold characters that
    // HTML would read as markup.
    out += "<tr><td><code>" + Escape(row.name) + "</code></td><td>" + Escape(row.default_text) + "</td><td>" +
           Escape(RangeText(row)) + "</td></tr>\n";
  }
  // Closes the table opened above and the body and html elements opened in kHead.
  out += "</table>\n</body>\n</html>\n";
  return out;
}

// Returns the bytes of the finished bitmap; writing them to disk is left to the caller.
std::vector<uint8_t> BuildSamplePalette() {
  // 8 x 16 tiles of 32 x 16: the 128 wall codes a palette can replace, in
  // the colder colour set of the built-in walls so it is plainly different.
  Sheet sheet(256, 256, 32, 16);
  // MapBuilder::Palette in maps.cpp draws its tiles with the same sheet size and the same last
  // three arguments, then paints key-coloured holes into some of them. There tile t counts as wall
  // code 54 + t, so the 128 tiles run from 54 to 181. Change both places together if the sample is
  // to keep matching the palettes inside the maps.
  DrawBricks(sheet, sheet.Count(), 54, false, 5);
  // The width and height must equal the sheet's size above, as the pixels are passed as one flat
  // array. A 24-bit bitmap has no alpha channel, so only the colours reach the file.
  return vrl::EncodeBmp24(sheet.canvas.Pixels(), 256, 256);
}

}  // namespace mkbase
