#pragma once

#include <vector>

#include "Norvale/MoregameInfor.h"

namespace Norvale {

// The promoted games in sheet order and the gate value the sheet sets. Owned by CrossManager.
struct MoregameInfors {
    int valueCondition = 0;
    std::vector<MoregameInfor> Moregames;
};

}  // namespace Norvale
