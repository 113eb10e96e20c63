#pragma once
// The building blocks of the preferences tabs, one per file in widgets/: the two shared fonts
// and the appearance's palette (DS), a label that wraps to the width it is given, one that cuts
// its text with an ellipsis, a checkbox whose title wraps, the top-anchored document view, the
// grid the forms are laid out on, the form itself (labels right-aligned against their controls,
// inside a vertically scrolling view) and the two controls Qt lacks in the form the tabs need (a
// slider of real values and a colour well). This header brings them all.

#include "widgets/ColorWell.h"
#include "widgets/DS.h"
#include "widgets/ElidingLabel.h"
#include "widgets/FlippedDocumentView.h"
#include "widgets/FormScrollView.h"
#include "widgets/GridView.h"
#include "widgets/SettingsForm.h"
#include "widgets/Slider.h"
#include "widgets/WrappingCheckBox.h"
#include "widgets/WrappingLabel.h"
