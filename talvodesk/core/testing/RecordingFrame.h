#pragma once

#include "talvodesk/core/document/DocumentServices.h"

#include "platform/com/Bstr.h"

#include "interfaces/talvodesk/ILiveDataPoster.h"

#include <functional>
#include <string>
#include <vector>

namespace talvodesk::testsupport {

/// The frame's services to the document wrapper, recorded as text lines ("begin 32840", "progress 3/7", "end",
/// "ask 32817", "status Unable to save the file."); questions get `answer`, and `whileOpen` runs while each box is
/// open, as the program's loop would (with the box's line).
class RecordingFrame final : public DocumentServices {
public:
    bool BeginProgress(std::uint32_t textId) override
    {
        calls.push_back("begin " + std::to_string(textId));
        return true;
    }
    void SetProgress(long done, long total) override
    {
        calls.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
    }
    void EndProgress() override { calls.push_back("end"); }
    void SetWaitCursor(bool wait) override { waitCursor = wait; }
    Answer AskYesNoCancel(std::uint32_t textId) override
    {
        box("ask " + std::to_string(textId));
        return answer;
    }
    void ReportSaveFailure(const std::u16string& reason) override
    {
        box("save failed " + platform::com::utf16ToUtf8(reason));
    }
    void ReportSavedElsewhere(const std::u16string& message) override
    {
        box("saved elsewhere " + platform::com::utf16ToUtf8(message));
    }
    void SetStatusText(const std::u16string& text) override
    {
        calls.push_back("status " + platform::com::utf16ToUtf8(text));
    }

    std::vector<std::string> calls;
    Answer answer = Answer::No;
    bool waitCursor = false;
    std::function<void(const std::string& box)> whileOpen;

private:
    void box(std::string line)
    {
        calls.push_back(std::move(line));
        if (whileOpen) {
            whileOpen(calls.back());
        }
    }
};

/// Live data as text lines: "state 1", "points 10", "shot", "heartbeat".
class RecordingLivePoster final : public ILiveDataPoster {
public:
    void PostState(int state) override { posts.push_back("state " + std::to_string(state)); }
    void PostPoints(IAimingTrace* trace, long count) override
    {
        posts.push_back(std::string(trace ? "points " : "points without trace ") + std::to_string(count));
    }
    void PostShot(IShot* shot) override { posts.push_back(shot ? "shot" : "shot without shot"); }
    void PostHeartBeat() override { posts.push_back("heartbeat"); }

    std::vector<std::string> posts;
};

} // namespace talvodesk::testsupport
