#pragma once

#include <string>

namespace Norvale {

// One promoted game of the sheet and whether a tile shows it now. Filled by CrossManager's row
// reader; the used-marks keep two tiles of one size from showing the same game.
struct MoregameInfor {
    bool isUsedSmall = false;
    bool isUsedFull = false;
    bool viewSmall = false;
    std::string smallIconLink;
    bool viewFull = false;
    std::string fullIconLink;
    std::string package;
};

}  // namespace Norvale
