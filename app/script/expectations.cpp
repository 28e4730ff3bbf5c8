/*
 * Implements the checks behind a script's expect: a table pairs each form's words with a
 * description and a check against the emulator. FormOf picks the form for a line by its first
 * word, its word count, its literal words and then the ranges of its values. CheckExpectation uses
 * that to vet words ahead of time, and HoldsExpectation uses it to run the chosen check. A leading
 * not is peeled off recursively and inverts the result. Each check returns empty when it holds,
 * else one sentence of what was expected and what was found. The canvas checks replay the last
 * frame's recorded canvas calls through a CanvasState to know the position and colour each draw
 * used.
 */
#include "app/script/expectations.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string_view>
#include <variant>

#include "emulator/display.h"
#include "emulator/match/match.h"

namespace garage_emu::script {

namespace {

// What a found value is reported with: short, and the same for every expectation.
std::string Shown(double value) {
    // Default stream formatting keeps six significant digits: 1234.5678 shows as 1234.57 and 2.0
    // as 2, so numbers in messages stay short.
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string Point(double x, double y) { return "(" + Shown(x) + ", " + Shown(y) + ")"; }
std::string Point(double x, double y, double z) { return "(" + Shown(x) + ", " + Shown(y) + ", " + Shown(z) + ")"; }

// The last few entries, for telling what was found instead.
std::string LastOf(const std::vector<std::string>& lines, std::size_t count) {
    if (lines.empty()) return "none at all";
    std::string text;
    for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        text += (text.empty() ? "" : ", ") + Quoted(lines[i]);
    return "the last: " + text;
}

// The words again as they could be typed.
std::string Typed(const Words& words) {
    std::string text;
    for (const std::string& word : words) {
        // A word is quoted when it is empty or holds a space, tab or double quote, since typed
        // bare it would vanish or split into other words.
        const bool quote = word.empty() || word.find_first_of(" \t\"") != std::string::npos;
        text += (text.empty() ? "" : " ") + (quote ? Quoted(word) : word);
    }
    return text;
}

// dz defaults to 0, so the same function serves screen points (x, y) and world points (x, y, z).
double Distance(double dx, double dy, double dz = 0) { return std::sqrt(dx * dx + dy * dy + dz * dz); }

// The expectations

std::string ExpectLog(emu::Emulator& e, const Words& w) {
    // TEXT is w[1]. Any line of the whole log so far that contains it as a substring passes.
    const auto lines = e.log();
    for (const std::string& line : lines)
        if (line.find(w[1]) != std::string::npos) return {};
    return "expected a log line containing " + Quoted(w[1]) + "; found none (" + LastOf(lines, 3) + ")";
}

std::string ExpectCommand(emu::Emulator& e, const Words& w) {
    const auto commands = e.commands();
    // Unlike log, a command must equal TEXT exactly, not just contain it.
    if (std::find(commands.begin(), commands.end(), w[1]) != commands.end()) return {};
    return "expected the command " + Quoted(w[1]) + " to have run; it did not (" + LastOf(commands, 3) + ")";
}

std::string ExpectCvar(emu::Emulator& e, const Words& w) {
    // A find result of 0 means no such variable, the same test TellHelp uses.
    if (e.cvars().find(w[1]) == 0) return "expected " + w[1] + " = " + Quoted(w[2]) + "; there is no such variable";
    const std::string value = e.cvar(w[1]);
    double want = 0, have = 0;
    // Either text equality or numeric equality passes: when ReadNumber reads the wanted and the
    // stored text as the same number, differently written forms of it still match.
    const bool sameNumber = ReadNumber(w[2], want) && ReadNumber(value, have) && want == have;
    if (value == w[2] || sameNumber) return {};
    return "expected " + w[1] + " = " + Quoted(w[2]) + "; found " + Quoted(value);
}

// The car of the game at INDEX, or what was found instead.
const emu::Car* CarAt(emu::Emulator& e, const std::string& index, std::string& found) {
    // Both failures fill found for the caller's message. The returned pointer points into the
    // game's car list and is used straight away.
    const emu::GameEvent* game = e.game();
    if (game == nullptr) {
        found = "found no game being played";
        return nullptr;
    }
    // CheckValue has already required INDEX to be a whole number from 0 up, so the cast to size_t
    // does not wrap.
    const auto i = static_cast<std::size_t>(Whole(index));
    // With two cars, index 2 fails here with "found only 2 cars".
    if (i >= game->cars.size()) {
        found = "found only " + std::to_string(game->cars.size()) + " cars";
        return nullptr;
    }
    return &game->cars[i];
}

std::string ExpectCarNear(emu::Emulator& e, const Words& w) {
    // The wanted text is built first so both failure paths share it; w[2] is the literal near and
    // w[6] the tolerance.
    const std::string wanted =
        "expected car " + w[1] + " within " + w[6] + " of " + Point(Number(w[3]), Number(w[4]), Number(w[5]));
    std::string found;
    const emu::Car* car = CarAt(e, w[1], found);
    if (car == nullptr) return wanted + "; " + found;
    const Vector& at = car->body.location;
    // Straight-line world distance, compared inclusively: a car at (3, 4, 0) tested against (0, 0,
    // 0) with tolerance 5 is exactly 5 away and passes.
    const double distance = Distance(at.X - Number(w[3]), at.Y - Number(w[4]), at.Z - Number(w[5]));
    if (distance <= Number(w[6])) return {};
    return wanted + "; found it at " + Point(at.X, at.Y, at.Z) + ", " + Shown(distance) + " away";
}

std::string ExpectCarTeam(emu::Emulator& e, const Words& w) {
    const std::string wanted = "expected car " + w[1] + " on team " + w[3];
    std::string found;
    const emu::Car* car = CarAt(e, w[1], found);
    if (car == nullptr) return wanted + "; " + found;
    // T was limited to 0 or 1 by CheckValue.
    if (car->team == Whole(w[3])) return {};
    return wanted + "; found it on team " + std::to_string(car->team);
}

std::string ExpectCarHidden(emu::Emulator& e, const Words& w) {
    const std::string wanted = "expected car " + w[1] + " hidden";
    std::string found;
    const emu::Car* car = CarAt(e, w[1], found);
    if (car == nullptr) return wanted + "; " + found;
    return car->hidden ? std::string() : wanted + "; found it shown";
}

std::string ExpectCars(emu::Emulator& e, const Words& w) {
    const emu::GameEvent* game = e.game();
    const std::string wanted = "expected " + w[1] + " cars";
    if (game == nullptr) return wanted + "; found no game being played";
    // N is compared with the car count as an unsigned size; CheckValue required it to be whole and
    // not negative.
    if (game->cars.size() == static_cast<std::size_t>(Whole(w[1]))) return {};
    return wanted + "; found " + std::to_string(game->cars.size());
}

std::string ExpectBallNear(emu::Emulator& e, const Words& w) {
    const std::string wanted =
        "expected the ball within " + w[5] + " of " + Point(Number(w[2]), Number(w[3]), Number(w[4]));
    const emu::GameEvent* game = e.game();
    // Only the first ball counts. With no game or no ball, the message adds where the game is, to
    // tell why.
    if (game == nullptr || game->balls.empty())
        return wanted + "; found no ball (the game is " + WhereTheGameIs(e) + ")";
    const Vector& at = game->balls.front().body.location;
    const double distance = Distance(at.X - Number(w[2]), at.Y - Number(w[3]), at.Z - Number(w[4]));
    if (distance <= Number(w[5])) return {};
    return wanted + "; found it at " + Point(at.X, at.Y, at.Z) + ", " + Shown(distance) + " away";
}

std::string ExpectScore(emu::Emulator& e, const Words& w) {
    const std::string wanted = "expected score " + w[1] + " " + w[2];
    const emu::GameEvent* game = e.game();
    if (game == nullptr) return wanted + "; found no game being played";
    // teams[0] is taken as blue and teams[1] as orange, the order the score form names them in.
    const int blue = game->teams[0].score, orange = game->teams[1].score;
    if (blue == Whole(w[1]) && orange == Whole(w[2])) return {};
    return wanted + "; found " + std::to_string(blue) + " " + std::to_string(orange);
}

std::string ExpectMessage(emu::Emulator& e, const Words& w) {
    const std::string wanted = "expected a message containing " + Quoted(w[1]);
    const emu::Match* match = e.match();
    if (match == nullptr) return wanted + "; found the game " + WhereTheGameIs(e);
    std::vector<std::string> shown;
    // Messages are scanned in order. shown only matters when none matches; by then it holds every
    // message, of which the last five are reported.
    for (const emu::Match::Message& message : match->messages()) {
        if (message.text.find(w[1]) != std::string::npos) return {};
        shown.push_back(message.text);
    }
    return wanted + "; found none (" + LastOf(shown, 5) + ")";
}

std::string ExpectHooked(emu::Emulator& e, const Words& w) {
    // A hook held on the event now is what passes; the hook calls quoted on failure are only
    // context.
    if (e.events().count(w[1]) > 0) return {};
    return "expected a hook on " + Quoted(w[1]) + "; no plugin holds one (" + LastOf(e.hookCalls(), 3) + ")";
}

std::string ExpectSpeed(emu::Emulator& e, const Words& w) {
    const std::string wanted = "expected the replay viewer at speed " + w[1];
    const emu::ReplayViewer* viewer = e.viewer();
    if (viewer == nullptr) return wanted + "; found the game " + WhereTheGameIs(e);
    // The tolerance is relative: 1e-4 times the larger of 1 and X. Speed 0.5 allows 0.0001 off and
    // speed 4 allows 0.0004, so rounding in the stored speed does not fail the check.
    if (std::abs(viewer->gameSpeed - Number(w[1])) <= 1e-4 * std::max(1.0, Number(w[1]))) return {};
    return wanted + "; found speed " + Shown(viewer->gameSpeed);
}

// The texts of the last frame with the point each was drawn at.
struct DrawnText {
    std::string text;
    // The canvas position in force when the string was drawn.
    Vector2 at;
};
std::vector<DrawnText> DrawnTexts(emu::Emulator& e) {
    std::vector<DrawnText> texts;
    // Each call of DrawnTexts starts from a default CanvasState and replays the recorded calls in
    // order.
    emu::CanvasState state;
    for (const emu::CanvasCall& call : e.canvasCalls()) {
        // The text is recorded before applyCall, so it gets the position set by earlier calls, not
        // by this one.
        if (const auto* text = std::get_if<emu::DrawString>(&call)) texts.push_back({text->text, state.position});
        emu::applyCall(state, call);
    }
    return texts;
}

std::vector<std::string> TextsOf(const std::vector<DrawnText>& texts) {
    std::vector<std::string> only;
    for (const DrawnText& t : texts) only.push_back(t.text);
    return only;
}

std::string ExpectDrawn(emu::Emulator& e, const Words& w) {
    const auto texts = DrawnTexts(e);
    // Any drawn text containing TEXT passes. On failure the last four texts are quoted.
    for (const DrawnText& t : texts)
        if (t.text.find(w[1]) != std::string::npos) return {};
    return "expected the last frame to draw " + Quoted(w[1]) + "; found no such text (" + LastOf(TextsOf(texts), 4) +
           ")";
}

std::string ExpectDrawnAt(emu::Emulator& e, const Words& w) {
    const double x = Number(w[3]), y = Number(w[4]), tolerance = Number(w[5]);
    const std::string wanted = "expected the last frame to draw " + Quoted(w[1]) + " within " + w[5] + " of " +
                               Point(x, y);
    std::string where;
    for (const DrawnText& t : DrawnTexts(e)) {
        // Every text containing TEXT is tried. The first within tolerance passes, and the
        // positions of the rest are listed when none does.
        if (t.text.find(w[1]) == std::string::npos) continue;
        if (Distance(t.at.X - x, t.at.Y - y) <= tolerance) return {};
        where += (where.empty() ? "" : ", ") + Point(t.at.X, t.at.Y);
    }
    return wanted + (where.empty() ? "; found no such text" : "; found it at " + where);
}

std::string ExpectDrawnLine(emu::Emulator& e, const Words& w) {
    const double x1 = Number(w[2]), y1 = Number(w[3]), x2 = Number(w[4]), y2 = Number(w[5]);
    const double tolerance = Number(w[6]);
    // near captures tolerance by reference and measures screen distance in pixels.
    const auto near = [&](Vector2 p, double x, double y) { return Distance(p.X - x, p.Y - y) <= tolerance; };
    std::vector<std::string> lines;
    for (const emu::CanvasCall& call : e.canvasCalls()) {
        const auto* line = std::get_if<emu::DrawLine>(&call);
        if (line == nullptr) continue;
        // A line is the same line drawn from either end.
        if ((near(line->from, x1, y1) && near(line->to, x2, y2)) || (near(line->from, x2, y2) && near(line->to, x1, y1)))
            return {};
        // Only non-matching lines are kept, in canvas order; the message gives their count and the
        // last four.
        lines.push_back(Point(line->from.X, line->from.Y) + " to " + Point(line->to.X, line->to.Y));
    }
    std::string found;
    for (std::size_t i = lines.size() > 4 ? lines.size() - 4 : 0; i < lines.size(); ++i)
        found += (found.empty() ? "" : ", ") + lines[i];
    return "expected the last frame to draw a line from " + Point(x1, y1) + " to " + Point(x2, y2) + " within " + w[6] +
           "; found " + (lines.empty() ? std::string("no line") : std::to_string(lines.size()) + " lines, the last: " + found);
}

// A line of the last frame with an end on the pixel where a point of the world shows (the canvas's projection).
std::string ExpectDrawnLineNear(emu::Emulator& e, const Words& w) {
    const double x = Number(w[3]), y = Number(w[4]), z = Number(w[5]), tolerance = Number(w[6]);
    // The projection's X and Y are the pixels compared with line ends below. The depth test after
    // the message is written as !(Z > 0), so a zero or NaN depth also counts as behind the camera.
    const Vector at =
        e.display().project(e.game(), Vector{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
    const std::string wanted = "expected the last frame to draw a line ending within " + w[6] + " of " +
                               Point(at.X, at.Y) + ", where " + Point(x, y, z) + " shows";
    // What the projection puts behind the camera shows nowhere: no line can end there.
    if (!(at.Z > 0))
        return "expected the last frame to draw a line ending where " + Point(x, y, z) + " shows; " +
               Point(x, y, z) + " is behind the camera";
    // anyLine also tells whether nearest holds a value yet, so the first end seen always becomes
    // the nearest.
    bool anyLine = false;
    double nearest = 0;
    Vector2 nearestEnd;
    for (const emu::CanvasCall& call : e.canvasCalls()) {
        const auto* line = std::get_if<emu::DrawLine>(&call);
        if (line == nullptr) continue;
        // Both ends of each line are tried, and any end within tolerance passes.
        for (const Vector2 end : {line->from, line->to}) {
            const double distance = Distance(end.X - at.X, end.Y - at.Y);
            if (distance <= tolerance) return {};
            if (!anyLine || distance < nearest) {
                nearest = distance;
                nearestEnd = end;
            }
            anyLine = true;
        }
    }
    return wanted + (anyLine ? "; found the nearest end at " + Point(nearestEnd.X, nearestEnd.Y) : "; found no line");
}

// A line of the last frame in a colour, whatever its opacity.
std::string ExpectDrawnLineColour(emu::Emulator& e, const Words& w) {
    const double r = Number(w[3]), g = Number(w[4]), b = Number(w[5]);
    std::vector<std::string> colours;
    emu::CanvasState state;
    for (const emu::CanvasCall& call : e.canvasCalls()) {
        if (std::holds_alternative<emu::DrawLine>(call)) {
            // The colour is read before applyCall, so it is the colour set by the calls before
            // this line; its opacity is never compared.
            const emu::Rgba c = state.color;
            // Exact comparison works because CheckValue required whole R, G and B from 0 to 255.
            if (c.r == r && c.g == g && c.b == b) return {};
            const std::string colour = Point(c.r, c.g, c.b);
            // Each distinct colour is kept once, in first-seen order, and the last four go into
            // the message.
            if (std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
        }
        emu::applyCall(state, call);
    }
    std::string found;
    for (std::size_t i = colours.size() > 4 ? colours.size() - 4 : 0; i < colours.size(); ++i)
        found += (found.empty() ? "" : ", ") + colours[i];
    return "expected the last frame to draw a line in colour " + Point(r, g, b) + "; found " +
           (colours.empty() ? std::string("no line") : "lines in " + found);
}

std::string ExpectWindow(emu::Emulator& e, const Words& w) {
    std::vector<std::string> open;
    for (auto* window : e.openWindows()) {
        // Titles must match exactly. The titles of all open windows are collected, and the last
        // five are reported.
        if (window->windowTitle() == w[1]) return {};
        open.push_back(window->windowTitle());
    }
    return "expected the window " + Quoted(w[1]) + " to be shown; found " +
           (open.empty() ? std::string("no window open") : LastOf(open, 5));
}

std::string ExpectInReplay(emu::Emulator& e, const Words&) {
    if (e.isInReplay()) return {};
    return "expected to be in the replay viewer; found the game " + WhereTheGameIs(e);
}

std::string ExpectInMatch(emu::Emulator& e, const Words&) {
    // Both must hold: a game under way and not free play.
    if (e.isInGame() && !e.isInFreeplay()) return {};
    return "expected to be in a match; found the game " + WhereTheGameIs(e);
}

// form is the words as help shows them, what is the description, and holds is the check, which
// returns empty when the expectation holds.
struct Expectation {
    const char* form;
    const char* what;
    std::string (*holds)(emu::Emulator&, const Words&);
};

// A form's words: lower-case ones stand for themselves, the others for a value
// whose kind its name tells.
const Expectation Expectations[] = {
    {"log \"TEXT\"", "a log line so far contains TEXT", ExpectLog},
    {"command \"TEXT\"", "a console command TEXT has run so far (typed, bound or a plugin's)", ExpectCommand},
    {"cvar NAME VALUE", "the variable's value is VALUE (as text or as the same number)", ExpectCvar},
    {"car INDEX near X Y Z TOLERANCE", "car INDEX of the game stands within TOLERANCE of X Y Z", ExpectCarNear},
    {"car INDEX team T", "car INDEX of the game is on team T (0 blue, 1 orange)", ExpectCarTeam},
    {"car INDEX hidden", "car INDEX of the game is hidden", ExpectCarHidden},
    {"cars N", "the game has N cars (in a match: the user's and the bots)", ExpectCars},
    {"ball near X Y Z TOLERANCE", "the ball of the game stands within TOLERANCE of X Y Z", ExpectBallNear},
    {"score BLUE ORANGE", "the game's score is BLUE for blue and ORANGE for orange", ExpectScore},
    {"message \"TEXT\"", "a countdown or broadcast message shown in the match contains TEXT", ExpectMessage},
    {"hooked \"EVENT\"", "a plugin holds a hook on that event now", ExpectHooked},
    {"speed X", "the replay viewer runs at X times normal speed", ExpectSpeed},
    {"drawn \"TEXT\"", "the last rendered frame's canvas drew a text containing TEXT", ExpectDrawn},
    {"drawn \"TEXT\" at X Y TOLERANCE", "... starting within TOLERANCE pixels of (X, Y)", ExpectDrawnAt},
    {"drawn line near X Y Z TOLERANCE",
     "the last frame's canvas drew a line with an end within TOLERANCE pixels of where the world point X Y Z shows",
     ExpectDrawnLineNear},
    {"drawn line colour R G B", "the last frame's canvas drew a line in that colour (0 to 255, any opacity)",
     ExpectDrawnLineColour},
    {"drawn line X1 Y1 X2 Y2 TOLERANCE", "the last frame's canvas drew a line with its ends within TOLERANCE",
     ExpectDrawnLine},
    {"window \"TITLE\"", "a plugin window with that title is shown", ExpectWindow},
    {"in-replay", "the replay viewer is shown", ExpectInReplay},
    {"in-match", "a match is played (not free play)", ExpectInMatch},
};

// Splits on single spaces, with npos clipped to the end: car INDEX team T gives four words. A
// quoted placeholder like "TEXT" has no space, so it stays one word.
Words FormWords(std::string_view form) {
    Words words;
    std::size_t at = 0;
    while (at < form.size()) {
        const std::size_t end = std::min(form.find(' ', at), form.size());
        words.emplace_back(form.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// Literal words are made only of lower-case letters and hyphens, such as near or in-replay; INDEX,
// X1 and "TEXT" are placeholders.
bool IsLiteral(const std::string& word) {
    return std::all_of(word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
}

// What is wrong with a word standing for the placeholder, or nothing.
std::string CheckValue(const std::string& placeholder, const std::string& word) {
    // Counts, team, colour parts, tolerance and coordinates are checked. Any other placeholder,
    // such as NAME, VALUE or a quoted TEXT, takes any word.
    if (placeholder == "INDEX" || placeholder == "N" || placeholder == "BLUE" || placeholder == "ORANGE")
        return NeedWhole(word, placeholder, 0);
    if (placeholder == "T") return NeedWhole(word, placeholder, 0, 1);
    if (placeholder == "R" || placeholder == "G" || placeholder == "B") return NeedWhole(word, placeholder, 0, 255);
    if (placeholder == "TOLERANCE") return NeedNumber(word, placeholder, 0, 1e6);
    // starts_with also catches the X1, Y1, X2 and Y2 of the line form.
    if (placeholder.starts_with("X") || placeholder.starts_with("Y") || placeholder.starts_with("Z"))
        return NeedNumber(word, placeholder, -1e6, 1e6);
    return {};
}

// Index 1 is called the second word, counting the form's first word as the first.
const char* Ordinal(std::size_t index) {
    static const char* const Names[] = {"first", "second", "third", "fourth", "fifth", "sixth", "seventh"};
    return index < std::size(Names) ? Names[index] : "next";
}

// The form the words take, or what is wrong with them.
const Expectation* FormOf(const Words& w, std::string& problem) {
    // Candidates share the first word: car yields three forms and drawn yields four.
    std::vector<const Expectation*> kind;
    for (const Expectation& e : Expectations)
        if (!w.empty() && FormWords(e.form).front() == w[0]) kind.push_back(&e);
    if (kind.empty()) {
        std::string kinds;
        for (const Expectation& e : Expectations) {
            const std::string first = FormWords(e.form).front();
            // The leading space and trailing comma make the search match whole entries, so car and
            // drawn are listed once each.
            if (kinds.find(" " + first + ",") == std::string::npos) kinds += " " + first + ",";
        }
        // not leads the list, since it is handled by IsNot and is absent from the table.
        problem = "expects one of not," + kinds + " not " + (w.empty() ? std::string("nothing") : Quoted(w[0]));
        return nullptr;
    }
    problem.clear();
    // Forms are tried in table order, and only those with as many words as the line.
    for (const Expectation* e : kind) {
        const Words form = FormWords(e->form);
        if (form.size() != w.size()) continue;
        std::string wrong;
        // All literal words are compared before any value, so a literal mismatch rejects the form
        // without judging its values.
        for (std::size_t i = 1; i < form.size() && wrong.empty(); ++i)
            if (IsLiteral(form[i]) && w[i] != form[i])
                wrong = std::string("expect ") + e->form + ": the " + Ordinal(i) + " word must be " + Quoted(form[i]);
        // Once the literals fit, this form is chosen: a bad value ends the search with this form's
        // error, without trying later forms.
        if (wrong.empty()) {
            for (std::size_t i = 1; i < form.size() && wrong.empty(); ++i)
                if (!IsLiteral(form[i])) wrong = CheckValue(form[i], w[i]);
            if (wrong.empty()) {
                problem.clear();  // an earlier form of as many words may have said what it lacked
                return e;
            }
            problem = std::string("expect ") + e->form + ": " + wrong;
            return nullptr;
        }
        // The first literal mismatch is the one kept.
        if (problem.empty()) problem = wrong;
    }
    // Still empty means no form had that many words. A single candidate tells the count it needs;
    // several list all their forms, as car 0 lists the three car forms.
    if (problem.empty()) {
        if (kind.size() == 1) {
            problem = std::string("expect ") + kind.front()->form + ": " + NeedWords(w, FormWords(kind.front()->form).size());
        } else {
            problem = "expect " + w[0] + " takes one of the forms";
            for (const Expectation* e : kind) problem += std::string(e == kind.front() ? " " : " | ") + e->form;
        }
    }
    return nullptr;
}

bool IsNot(const Words& w) { return !w.empty() && w[0] == "not"; }

}  // namespace

// Replay is asked first, then free play, then any game.
std::string WhereTheGameIs(emu::Emulator& emulator) {
    if (emulator.isInReplay()) return "in the replay viewer";
    if (emulator.isInFreeplay()) return "in free play";
    if (emulator.isInGame()) return "in a match";
    return "in the menus (no game event)";
}

std::vector<ExpectationForm> ExpectationForms() {
    // not is listed first, though the table lacks it.
    std::vector<ExpectationForm> forms{{"not ...", "any expectation below, negated (expect not log \"TEXT\")"}};
    for (const Expectation& e : Expectations) forms.push_back({e.form, e.what});
    return forms;
}

std::string CheckExpectation(const Words& words) {
    if (IsNot(words)) {
        if (words.size() == 1) return "expect not: an expectation must follow not";
        // Nots are peeled recursively, so not not log "x" is checked as log "x".
        return CheckExpectation(Words(words.begin() + 1, words.end()));
    }
    std::string problem;
    // The matched form is not needed here, only the problem text.
    FormOf(words, problem);
    return problem;
}

std::string HoldsExpectation(emu::Emulator& emulator, const Words& words) {
    if (IsNot(words)) {
        const Words inner(words.begin() + 1, words.end());
        // The negation holds exactly when the inner check returns any text, so not not X holds
        // when X does.
        if (!HoldsExpectation(emulator, inner).empty()) return {};
        return "expected not " + Typed(inner) + "; it holds";
    }
    std::string problem;
    const Expectation* expectation = FormOf(words, problem);
    // Words that fit no form give their problem as the failure.
    if (expectation == nullptr) return problem;
    return expectation->holds(emulator, words);
}

}  // namespace garage_emu::script
