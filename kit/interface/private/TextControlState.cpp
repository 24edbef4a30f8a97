/*
 * Runs the editable box of a BTextControl: its geometry, sideways scrolling, caret, input-method
 * composition, clipboard commands and drawing. Text and selection live in `editing`, while text
 * being composed is kept apart and spliced in at the caret only for display. A change of text goes
 * through Relayout, which measures the shown string and then calls Moved to scroll and invalidate.
 * Draw, OffsetAt and CaretRect rely on that layout and scroll, so they are right only after
 * Relayout has followed the last change. Offsets count bytes.
 */
#include "private/TextControlState.h"

#include <algorithm>
#include <cmath>

#include "Clipboard.h"
#include "Display.h"
#include "InterfaceDefs.h"
#include "Region.h"
#include "TextControl.h"
#include "Window.h"
#include "private/ControlLook.h"

namespace kit_private
{

namespace
{

constexpr const char* kClipboardText = "text/plain";

// Room between the box's edge and the text.
constexpr float kTextInset = 3;

rgb_color selection_color()
{
    return mix_color(ui_color(B_CONTROL_HIGHLIGHT_COLOR), light_color(), 0.45f);
}

} // namespace

// The box is as high as one line plus 7, but no higher than the control, and is centred in it.
// With bounds 30 high and a line height of 15.2 it is 23 high and starts 3 below the top.
BRect TextControlState::Frame() const
{
    BRect bounds = fControl->Bounds();
    float height = std::min(bounds.Height(), std::ceil(line_height(fControl)) + 7);
    float top = std::floor(bounds.top + (bounds.Height() - height) / 2);
    return BRect(bounds.left + divider, top, bounds.right, top + height);
}

BRect TextControlState::TextArea() const
{
    return Frame().InsetByCopy(kTextInset, 2);
}

// With "abcd", the caret at 2 and "xy" being composed, this gives "abxycd"; a composing caret of 1
// makes ShownCaret 3.
std::string TextControlState::Shown() const
{
    if (fComposing.empty())
        return editing.Text();
    std::string shown = editing.Text();
    shown.insert(size_t(editing.Caret()), fComposing);
    return shown;
}

int32 TextControlState::ShownCaret() const
{
    return editing.Caret() + (fComposing.empty() ? 0 : fComposingCaret);
}

void TextControlState::Relayout()
{
    BFont font;
    fControl->GetFont(&font);
    fLayout.Measure(font, Shown());
    Moved();
}

void TextControlState::Moved()
{
    float visible = TextArea().Width();
    float caret = fLayout.XAt(ShownCaret());
    // The caret stays in the field, and the field shows as much text as fits.
    if (caret - fScroll > visible)
        fScroll = caret - visible;
    if (caret < fScroll)
        fScroll = caret;
    // The outer max has to come last: text narrower than the field makes the upper limit negative,
    // and the scroll must then be 0. A scroll of 30 with text 80 wide in a field of 100 becomes
    // min(30, -20), then 0.
    fScroll = std::max(0.0f, std::min(fScroll, fLayout.Width() - visible));
    fControl->Invalidate(Frame());
    // The caret may have moved on screen, so the display is told its new rectangle.
    if (fAskedForText)
        WantTextInput(true);
}

void TextControlState::Edited()
{
    Relayout();
    if (modificationMessage)
        fControl->Invoke(modificationMessage.get());
}

int32 TextControlState::OffsetAt(BPoint where) const
{
    int32 offset = fLayout.OffsetAt(where.x - TextArea().left + fScroll);
    if (fComposing.empty())
        return offset;
    // A point in the composition means its start.
    int32 caret = editing.Caret();
    if (offset <= caret)
        return offset;
    // Takes the composition's bytes out again. With the caret at 2 and 3 bytes composed, shown
    // offset 6 is offset 3 in the text, while 4 lies inside the composition and gives 2.
    return std::max(caret, offset - int32(fComposing.size()));
}

// An empty `text` ends the composition. Nothing is put into `editing` here.
void TextControlState::Compose(const std::string& text, int32 caret)
{
    if (text.empty() && fComposing.empty())
        return;
    // Typed, the composed text replaces the selection: it makes room now.
    if (!text.empty())
        editing.DeleteSelection();
    fComposing = text;
    fComposingCaret = std::clamp<int32>(caret, 0, int32(text.size()));
    Relayout();
}

BRect TextControlState::CaretRect() const
{
    BRect area = TextArea();
    float x = std::floor(area.left + fLayout.XAt(ShownCaret()) - fScroll);
    font_height fh;
    fControl->GetFontHeight(&fh);
    float baseline = centered_baseline(fControl, Frame());
    return BRect(x, baseline - std::ceil(fh.ascent), x, baseline + std::ceil(fh.descent));
}

void TextControlState::WantTextInput(bool wanted)
{
    Display* d = display();
    BWindow* window = fControl->Window();
    // A control that has not asked for text input must not switch it off, as another one may be
    // using it.
    if (!wanted && !fAskedForText)
        return;
    // Remembered even without a display or window, so that a later Moved sends the request again.
    fAskedForText = wanted;
    if (!d || !window)
        return;
    d->SetTextInput(display_window_of(window), wanted, fControl->ConvertToHost(CaretRect()));
}

void TextControlState::Copy()
{
    // The selection is tested first, so copying nothing leaves the clipboard's contents alone.
    if (!editing.HasSelection() || !be_clipboard->Lock())
        return;
    std::string text = editing.SelectedText();
    be_clipboard->Clear();
    be_clipboard->Data()->AddData(kClipboardText, B_MIME_TYPE, text.data(), ssize_t(text.size()));
    be_clipboard->Commit();
    be_clipboard->Unlock();
}

void TextControlState::Cut()
{
    Copy();
    if (editing.DeleteSelection())
        Edited();
}

void TextControlState::Paste()
{
    if (!be_clipboard->Lock())
        return;
    const void* data = nullptr;
    ssize_t size = 0;
    std::string text;
    if (be_clipboard->Data()->FindData(kClipboardText, B_MIME_TYPE, &data, &size) == B_OK)
        text.assign(static_cast<const char*>(data), size_t(size));
    // `data` points into the clipboard's own message, so the bytes are copied into `text` before
    // the lock is released.
    be_clipboard->Unlock();
    if (editing.Insert(text))
        Edited();
}

void TextControlState::Draw()
{
    BTextControl* v = fControl;
    bool enabled = v->IsEnabled();
    bool focused = v->IsFocus() && enabled;
    BRect bounds = v->Bounds();
    v->SetLowColor(v->ViewColor());
    draw_label(v, v->Label(), bounds.left + 1, centered_baseline(v, bounds), enabled);

    BRect box = Frame();
    draw_sunken_frame(v, box);
    BRect inner = box.InsetByCopy(1, 1);
    v->SetHighColor(mark_well_color(enabled, false));
    v->FillRect(inner);
    if (focused)
        draw_focus_frame(v, inner);

    BRect area = TextArea();
    BRegion clip(area);
    // Keeps scrolled text, selection and caret off the frame and label. It stays in force until it
    // is lifted at the end, so a return in between would leave the view clipped.
    v->ConstrainClippingRegion(&clip);
    float left = area.left - fScroll;
    // Selection offsets refer to the text without the composition, so they would not fit the
    // layout while one is shown.
    if (focused && editing.HasSelection() && fComposing.empty()) {
        v->SetHighColor(selection_color());
        v->FillRect(BRect(left + fLayout.XAt(editing.SelectionStart()), area.top,
                          left + fLayout.XAt(editing.SelectionEnd()) - 1, area.bottom));
    }
    std::string shown = Shown();
    int32 start, end;
    // Only the part of the string in view is drawn, placed at the x of its first offset so that it
    // lines up with the full layout.
    fLayout.VisibleRange(fScroll, fScroll + area.Width() + 1, &start, &end);
    float baseline = centered_baseline(v, box);
    v->SetHighColor(text_color(enabled));
    std::string visible = TextLayout::Shown(shown, start, end);
    v->DrawString(visible.c_str(), BPoint(left + fLayout.XAt(start), baseline));
    if (!fComposing.empty()) {
        int32 from = editing.Caret();
        int32 to = from + int32(fComposing.size());
        // Underlines the composed text. The right end is one pixel short because coordinates are
        // inclusive and XAt(to) belongs to the next character.
        v->StrokeLine(BPoint(left + fLayout.XAt(from), baseline + 2),
                      BPoint(left + fLayout.XAt(to) - 1, baseline + 2));
    }
    if (focused) {
        BRect caret = CaretRect();
        v->SetHighColor(ui_color(B_CONTROL_TEXT_COLOR));
        v->StrokeLine(caret.LeftTop(), caret.LeftBottom());
    }
    v->ConstrainClippingRegion(nullptr);
}

} // namespace kit_private
