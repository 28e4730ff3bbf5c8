// Not built yet: the handlers are registered and do nothing.

#include "plugin/seatswap.h"

void Seatswap::DrawHud(CanvasWrapper) {}

void Seatswap::DrawTimeText(CanvasWrapper) {}

void Seatswap::DrawPlayPauseIcon(CanvasWrapper) {}

void Seatswap::DrawProgressLine(CanvasWrapper) {}

void Seatswap::DrawUncapturedRanges(CanvasWrapper) {}

void Seatswap::DrawControlLabel(CanvasWrapper) {}

void Seatswap::DrawTeam0GoalMarks(CanvasWrapper) {}

void Seatswap::DrawTeam1GoalMarks(CanvasWrapper) {}

void Seatswap::DrawKeyframeMarks(CanvasWrapper) {}
