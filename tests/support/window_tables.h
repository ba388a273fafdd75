// SPDX-License-Identifier: MIT
// The tests' tables of the clock window, read with the standard library alone, so that the
// Qt and the Windows tests read them the same way: the window's places
// (clock_window.tsv) and the rows of its behaviour (tests/behaviour/window.tsv by mouse and
// keyboard, tests/behaviour/touch.tsv by touch and pen).
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_tables {

// The tab-separated fields of each line of `path` that is neither empty nor a comment.
inline std::vector<std::vector<std::string>> ReadTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

// A box in twips, in the window's client area.
struct Twips {
    int left = 0, top = 0, width = 0, height = 0;
};

// The places of the window's table at `path`, by name.
inline std::map<std::string, Twips> ReadPlaces(const std::string& path) {
    std::map<std::string, Twips> places;
    for (const auto& f : ReadTable(path)) {
        if (f.size() != 5) continue;
        places[f[0]] = {std::atoi(f[1].c_str()), std::atoi(f[2].c_str()), std::atoi(f[3].c_str()),
                        std::atoi(f[4].c_str())};
    }
    return places;
}

// One action of a behaviour row: its verb (touch, long, pen, two, frame, key, or a mouse press as
// `MouseOf` reads it) and what it goes to: the points, each a place and the fraction of the
// place's width across it (its middle: 0.5); for a key, its name as the only place.
struct Spot {
    std::string place;
    double across = 0.5;
};
struct Action {
    std::string verb;
    std::vector<Spot> spots;
};
struct Row {
    std::string given, when;  // as written, to name the row
    std::vector<Action> givenActions, whenActions;
    std::string runs;  // left, right, none
    int clicks = 0;
    bool aboutOpen = false;
};

inline std::vector<Action> ParseActions(const std::string& text) {
    std::vector<Action> actions;
    if (text == "-") return actions;
    std::istringstream split(text);
    for (std::string one; std::getline(split, one, ',');) {
        const auto space = one.find(' ');
        Action action{one.substr(0, space), {}};
        std::istringstream spots(one.substr(space + 1));
        for (std::string spot; std::getline(spots, spot, '+');) {
            const auto at = spot.find('@');
            action.spots.push_back({spot.substr(0, at), at == std::string::npos
                                                            ? 0.5
                                                            : std::atof(spot.c_str() + at + 1)});
        }
        actions.push_back(action);
    }
    return actions;
}

inline std::vector<Row> ReadRows(const std::string& path) {
    std::vector<Row> rows;
    for (const auto& f : ReadTable(path)) {
        if (f.size() != 5) throw std::runtime_error("a behaviour row needs 5 fields");
        rows.push_back({f[0], f[1], ParseActions(f[0]), ParseActions(f[1]), f[2],
                        std::atoi(f[3].c_str()), f[4] == "open"});
    }
    return rows;
}

// A mouse press's verb: the button (left, right, middle) after the keys held meanwhile
// (shift+, ctrl+, alt+) and, for a double click, doubleMS+ with the presses' distance in
// milliseconds. Empty `button` where the verb is not a mouse press.
struct Mouse {
    std::string button;
    bool shift = false, ctrl = false, alt = false;
    int doubleApartMs = 0;  // 0: one press
};
inline Mouse MouseOf(const std::string& verb) {
    Mouse mouse;
    std::istringstream split(verb);
    for (std::string part; std::getline(split, part, '+');) {
        if (part == "shift") {
            mouse.shift = true;
        } else if (part == "ctrl") {
            mouse.ctrl = true;
        } else if (part == "alt") {
            mouse.alt = true;
        } else if (part.rfind("double", 0) == 0) {
            mouse.doubleApartMs = std::atoi(part.c_str() + 6);
            if (mouse.doubleApartMs <= 0) return {};
        } else if (part == "left" || part == "right" || part == "middle") {
            mouse.button = part;
        } else {
            return {};
        }
    }
    return mouse;
}

// The point of `spot` in pixels at `dpi`, in the window's client area.
struct Point {
    int x, y;
};
inline Point PointOf(const std::map<std::string, Twips>& places, const Spot& spot, int dpi) {
    const auto found = places.find(spot.place);
    if (found == places.end()) throw std::runtime_error("no place " + spot.place);
    const Twips& box = found->second;
    const auto px = [dpi](double twips) { return static_cast<int>(twips * dpi / 1440.0 + 0.5); };
    return {px(box.left + box.width * spot.across), px(box.top + box.height / 2.0)};
}

}  // namespace testing_tables
