#pragma once

namespace brassmark {

// Opens the help file at its contents, its index or a context number. A missing help file is
// passed over silently.
class HelpViewer {
public:
    virtual ~HelpViewer();
    virtual void showContents() = 0;
    virtual void showIndex() = 0;
    virtual void showContext(int context) = 0;
};

// Used until the help file exists: shows nothing.
class NoHelp final : public HelpViewer {
public:
    void showContents() override {}
    void showIndex() override {}
    void showContext(int) override {}
};

} // namespace brassmark
