#pragma once

// One waiting piece of a saved board: its shape id and tray slot; X and Y are written, never read.
// Written and read by GameDataSave for the classic controller.
struct WidgetDataModel {
    int Id = 0;
    int Index = 0;
    float X = 0.0f;
    float Y = 0.0f;
};
