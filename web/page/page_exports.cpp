// The core's functions as the page's worker calls them (WebAssembly exports,
// plain C): one PageCore per worker.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orbit_chart.h"
#include "page_core.h"

namespace {

std::unique_ptr<raumsonde::PageCore> core;
std::string error;
std::vector<std::int32_t> spans;

const std::vector<raumsonde::PageCore::Rect>& Changes(int chart) {
    return chart == 0 ? core->OrbitChanges() : core->VelocityChanges();
}

}  // namespace

extern "C" {

// `separator`: the decimal separator's character code; `stepLimit`: the
// tests' step limit, negative for none.
EMSCRIPTEN_KEEPALIVE void page_create(int separator, double stepLimit) {
    core = std::make_unique<raumsonde::PageCore>(static_cast<char>(separator),
                                                 stepLimit < 0 ? -1 : static_cast<std::int64_t>(stepLimit));
}

// `command`: the order of PageCommand; `speedText`: UTF-8, for START.
EMSCRIPTEN_KEEPALIVE void page_post(int command, const char* speedText, int jupiterOn) {
    core->Post(static_cast<raumsonde::PageCommand>(command), speedText ? speedText : "", jupiterOn != 0);
}

// The order of PageCore::Activity.
EMSCRIPTEN_KEEPALIVE int page_advance() { return static_cast<int>(core->Advance()); }

EMSCRIPTEN_KEEPALIVE void page_set_quiet_passes(int passes) { core->SetQuietPasses(passes); }

EMSCRIPTEN_KEEPALIVE int page_step_count() { return core->State().StepCount; }

// The chart's pixels, 1000 × 500 × RGB, rows top to bottom: 0 orbit, 1 velocity.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* page_chart_pixels(int chart) {
    return chart == 0 ? core->Orbit().Picture().Bytes() : core->Velocity().Picture().Bytes();
}

EMSCRIPTEN_KEEPALIVE int page_change_count(int chart) { return static_cast<int>(Changes(chart).size()); }

// Field 0 to 3 of change `i`: x, y, width, height.
EMSCRIPTEN_KEEPALIVE int page_change(int chart, int i, int field) {
    const raumsonde::PageCore::Rect& r = Changes(chart).at(static_cast<std::size_t>(i));
    const int fields[] = {r.X, r.Y, r.Width, r.Height};
    return fields[field & 3];
}

EMSCRIPTEN_KEEPALIVE int page_markers_changed() { return core->MarkersChanged() ? 1 : 0; }

// The markers' pixels as the marker layer paints them: the number of spans,
// each six values at page_marker_span_data (row, left, right, red, green, blue).
EMSCRIPTEN_KEEPALIVE int page_marker_spans() {
    spans.clear();
    if (const auto& m = core->Markers()) {
        for (const raumsonde::MarkerSpan& s : raumsonde::ClippedMarkerSpans(m->first, m->second)) {
            spans.insert(spans.end(), {static_cast<std::int32_t>(s.Row), static_cast<std::int32_t>(s.Left),
                                       static_cast<std::int32_t>(s.Right), s.Colour.R, s.Colour.G, s.Colour.B});
        }
    }
    return static_cast<int>(spans.size() / 6);
}
EMSCRIPTEN_KEEPALIVE const std::int32_t* page_marker_span_data() { return spans.data(); }

EMSCRIPTEN_KEEPALIVE void page_forget_changes() { core->ForgetChanges(); }

// The order of PageReadout; UTF-8.
EMSCRIPTEN_KEEPALIVE const char* page_readout(int field) {
    return core->Readout(static_cast<raumsonde::PageReadout>(field)).c_str();
}

EMSCRIPTEN_KEEPALIVE int page_pause_shown() { return core->PauseShown() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int page_sample_step() { return core->SampleStep(); }
EMSCRIPTEN_KEEPALIVE double page_commands_handled() { return static_cast<double>(core->CommandsHandled()); }
EMSCRIPTEN_KEEPALIVE int page_run_in_progress() { return core->RunInProgress() ? 1 : 0; }

// The error box's text (UTF-8), once; empty when there is none.
EMSCRIPTEN_KEEPALIVE const char* page_take_error() {
    error = core->TakeError();
    return error.c_str();
}

EMSCRIPTEN_KEEPALIVE int page_take_focus_on_continue() { return core->TakeFocusOnContinue() ? 1 : 0; }

}  // extern "C"
