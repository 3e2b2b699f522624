// The kinds of a glyph button; TBitBtn::SetKind says what each brings.
#pragma once

enum class TBitBtnKind { bkCustom, bkOK, bkCancel };
