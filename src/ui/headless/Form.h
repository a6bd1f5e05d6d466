#pragma once
// The headless main window: its controls live in memory and tests act on it
// as a user would.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Widgets.h"
#include "ui/headless/Controls.h"

namespace tokoroya::ui::headless {

class Application;

class Form final : public ui::Form {
public:
    // Made by Application::createForm; the application outlives the form.
    Form(Application& application, std::wstring caption, Size clientSize);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    void setCaption(const std::wstring& caption) override { caption_ = caption; }
    std::wstring caption() const override { return caption_; }
    Point screenOrigin() const override { return screenOrigin_; }
    void show() override { shown_ = true; }
    // Asks onCloseQuery; when it agrees, onClose runs and the form is closed.
    void close() override;

    std::unique_ptr<ui::Panel> addPanel(const ControlSpec& spec) override;
    std::unique_ptr<ui::StatusBar> addStatusBar(ui::Panel& parent, const ControlSpec& spec) override;
    std::unique_ptr<ui::ListView> addListView(const ControlSpec& spec, FontFace font) override;
    std::unique_ptr<ui::Label> addLabel(ui::Panel& parent, const ControlSpec& spec) override;
    std::unique_ptr<ui::Button> addButton(ui::Panel& parent, const ControlSpec& spec) override;
    std::unique_ptr<ui::CheckBox> addCheckBox(ui::Panel& parent, const ControlSpec& spec, bool checked,
                                              bool captionLeft = false) override;
    std::unique_ptr<ui::Edit> addUpperCaseEdit(ui::Panel& parent, const ControlSpec& spec, int maxLength) override;
    std::unique_ptr<ui::DatePicker> addDatePicker(ui::Panel& parent, const ControlSpec& spec,
                                                  const std::wstring& format) override;

    // --- for tests -------------------------------------------------------
    Size clientSize() const { return clientSize_; }
    bool shown() const { return shown_; }
    bool closed() const { return closed_; }
    void setScreenOrigin(Point origin) { screenOrigin_ = origin; }

    // A key reaches the window itself.
    void pressKey(wchar_t key);
    // F5 is pressed in the window.
    void pressRefreshKey();

    // The living control called `name`, as its headless type; nullptr when
    // there is none of that kind.
    template <class T>
    T* find(std::wstring_view name) const
    {
        const FormState::Entry* entry = state_->find(name);
        return entry ? dynamic_cast<T*>(entry->control) : nullptr;
    }
    // Every living control in the order it was created.
    std::vector<const Widget*> controls() const;
    // Names of the controls that take the keyboard focus, in focus order
    // (the order they were created in).
    std::vector<std::wstring> focusOrder() const;

private:
    static const std::wstring& nameOf(ui::Panel& parent);

    Application& application_;
    std::shared_ptr<FormState> state_;
    std::wstring caption_;
    Size clientSize_;
    Point screenOrigin_{160, 120};
    bool shown_ = false;
    bool closed_ = false;
};

Form& asHeadless(ui::Form& form);

} // namespace tokoroya::ui::headless
