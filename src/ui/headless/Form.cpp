/*
 * Creates headless controls that share one FormState, whose exception sink forwards to the
 * application's showException, so a failing handler shows up in the application's records.
 * Controls placed on a panel get that panel's name as their parent. The form reads the live
 * controls back from FormState in creation order. close asks onCloseQuery and then runs onClose,
 * and the destructor tells the application to forget the form.
 */
#include "ui/headless/Form.h"

#include "ui/headless/Application.h"

namespace tokoroya::ui::headless {

Form::Form(Application& application, std::wstring caption, Size clientSize)
    : application_(application),
      state_(std::make_shared<FormState>([&application](const std::exception& error) {
          // The sink holds a reference to the application, so the application must outlive every
          // control that still shares this state.
          application.showException(error);
      })),
      caption_(std::move(caption)),
      clientSize_(clientSize)
{
}

Form::~Form() { application_.forgetForm(*this); }

void Form::close()
{
    // A second close does nothing, so onClose runs at most once.
    if (closed_)
        return;
    bool agreed = true;
    // agreed stays true without a handler, and also when onCloseQuery throws, because dispatch
    // shows the exception and the form then closes.
    state_->dispatch([&] {
        if (onCloseQuery)
            agreed = onCloseQuery();
    });
    if (!agreed)
        return;
    state_->dispatch(onClose);
    // Set even when onClose throws, since dispatch has already caught and shown the exception.
    closed_ = true;
}

void Form::pressKey(wchar_t key)
{
    state_->dispatch([&] {
        if (onKeyPress)
            onKeyPress(key);
    });
}

void Form::pressRefreshKey()
{
    state_->dispatch([&] {
        if (onRefreshKey)
            onRefreshKey();
    });
}

// The parent must be a headless Panel; asHeadless throws std::bad_cast for any other.
const std::wstring& Form::nameOf(ui::Panel& parent) { return asHeadless(parent).name(); }

std::unique_ptr<ui::Panel> Form::addPanel(const ControlSpec& spec)
{
    // Panels sit on the form itself, so they get an empty parent name; ListView's constructor does
    // the same for lists.
    return std::make_unique<Panel>(state_, spec, std::wstring{});
}

std::unique_ptr<ui::StatusBar> Form::addStatusBar(ui::Panel& parent, const ControlSpec& spec)
{
    return std::make_unique<StatusBar>(state_, spec, nameOf(parent));
}

std::unique_ptr<ui::ListView> Form::addListView(const ControlSpec& spec, FontFace font)
{
    return std::make_unique<ListView>(state_, spec, font);
}

std::unique_ptr<ui::Label> Form::addLabel(ui::Panel& parent, const ControlSpec& spec)
{
    return std::make_unique<Label>(state_, spec, nameOf(parent));
}

std::unique_ptr<ui::Button> Form::addButton(ui::Panel& parent, const ControlSpec& spec)
{
    return std::make_unique<Button>(state_, spec, nameOf(parent));
}

std::unique_ptr<ui::CheckBox> Form::addCheckBox(ui::Panel& parent, const ControlSpec& spec, bool checked,
                                                bool captionLeft)
{
    return std::make_unique<CheckBox>(state_, spec, nameOf(parent), checked, captionLeft);
}

std::unique_ptr<ui::Edit> Form::addUpperCaseEdit(ui::Panel& parent, const ControlSpec& spec, int maxLength)
{
    return std::make_unique<Edit>(state_, spec, nameOf(parent), maxLength);
}

std::unique_ptr<ui::DatePicker> Form::addDatePicker(ui::Panel& parent, const ControlSpec& spec,
                                                    const std::wstring& format)
{
    return std::make_unique<DatePicker>(state_, spec, nameOf(parent), format);
}

std::vector<const Widget*> Form::controls() const
{
    std::vector<const Widget*> widgets;
    // Entries follow registration order, and destroyed controls have already been removed.
    for (const FormState::Entry& entry : state_->entries())
        widgets.push_back(entry.widget);
    return widgets;
}

std::vector<std::wstring> Form::focusOrder() const
{
    std::vector<std::wstring> names;
    for (const FormState::Entry& entry : state_->entries()) {
        // Focus order is creation order, filtered by kind only; enabled and visible are not
        // considered.
        if (entry.widget->takesFocus())
            names.push_back(entry.widget->name());
    }
    return names;
}

Form& asHeadless(ui::Form& form) { return dynamic_cast<Form&>(form); }

} // namespace tokoroya::ui::headless
