#include "chart_pictures.h"

#include <cstdlib>
#include <optional>
#include <span>

namespace raumsonde {

namespace {

// kOrbitChartRuns, kVelocityChartRuns, kOrbitLabelRuns: written by the
// picture generator.
#include "chart_pictures_data.inc"

PictureLayer Layer(std::span<const unsigned char> runs) {
    std::optional<PictureLayer> layer = PictureLayer::Read(runs);
    // The data is compiled in: unreadable data is a broken build.
    if (!layer || layer->Width() != ChartWidth || layer->Height() != ChartHeight) std::abort();
    return *std::move(layer);
}

}  // namespace

const ChartPictures& BuiltInChartPictures() {
    static const ChartPictures pictures{Layer(kOrbitChartRuns).ToImage(), Layer(kVelocityChartRuns).ToImage(),
                                        Layer(kOrbitLabelRuns)};
    return pictures;
}

}  // namespace raumsonde
