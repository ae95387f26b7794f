// Transmit path of a pane (see transmit_win.h).
#include "linkbench/panes/transmit_win.h"

#include <string>

#include "linkbench/panes/frames_win.h"
#include "linkbench/panes/pane_win.h"
#include "linkbench/panes/sendplan.h"
#include "linkbench/resources/texts.h"
#include "linkbench/sendtools/message.h"
#include "platform/codepage_win.h"
#include "platform/trace_win.h"
#include "platform/ui_text_win.h"

namespace panes {

// A pane's running send: the send-file slot (or none: the send area) and the
// worker that carries it out.
struct TransmitPath::SendJob {
    FileSlot* file = nullptr;
    platform::Worker worker;
};

namespace {

// The bytes the link took during the pass that this worker is sending, kept
// while the pane shows sent data (one per worker thread: a stopped job's
// worker may still be finishing beside a new one). A pass of more than a
// display can hold in either mode is not kept: it could never be shown whole.
struct SentPass {
    bool keep = false;
    bool tooLong = false;
    std::string bytes;
    void Went(const char* b, size_t n) {
        if (!keep || tooLong) return;
        if (bytes.size() + n > kTextLimit) {
            tooLong = true;
            std::string().swap(bytes);
            return;
        }
        bytes.append(b, n);
    }
};
thread_local SentPass t_pass;

}  // namespace

TransmitPath::TransmitPath(TerminalPane& pane) : pane_(pane) {}

TransmitPath::~TransmitPath() {
    if (job_) job_->worker.RequestStop();
    if (messages_) messages_->RequestStop();
}

// The box holds the worker until it is dismissed, or until the job is
// stopped: the box then stays up on its own.
void TransmitPath::Warn(const char* text, const platform::StopSignal& stop) {
    HWND wnd = pane_.Window();
    const std::wstring wide = platform::BytesToWide(text, CP_UTF8);
    pane_.Ui().CallOwned(
        [wnd, wide] {
            MessageBoxW(wnd, wide.c_str(), platform::UiWide(lbtext::kWarningCaption).c_str(), MB_OK | MB_ICONWARNING);
        },
        &stop);
}

bool TransmitPath::CheckLink(SendCheck point, const platform::StopSignal& stop) {
    const char* refused = link_->Check(point);
    if (refused) Warn(refused, stop);
    return refused == nullptr;
}

SendLink TransmitPath::LinkOf(const platform::StopSignal& stop) {
    PaneCounters& counters = pane_.Counters();
    SendLink l;
    l.send = [this](const char* b, size_t n) {
        long accepted = 0;
        {
            std::lock_guard<std::mutex> hold(write_);
            accepted = link_->Write(b, n);
        }
        if (accepted > 0) t_pass.Went(b, static_cast<size_t>(accepted));
        return accepted;
    };
    l.running = [&stop] { return !stop.Raised(); };
    l.counted = [&counters](uint32_t added) {
        counters.AddSent(added);
        counters.ShowSoon();
    };
    l.pause = [] { Sleep(1); };
    return l;
}

void TransmitPath::SendOnce(const platform::StopSignal& stop) {
    if (!CheckLink(SendCheck::TextStart, stop)) return;
    std::string text;
    NulPositionList list;
    bool hex = false, newLine = false;
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    if (!pane_.Ui().Call(
            [&] {
                if (TextArea* a = pane_.TxArea()) {
                    a->Sync();
                    text = a->Model().Bytes();
                    list = a->Model().Nuls();
                }
                hex = Checked(wnd, ids.txHex);
                newLine = Checked(wnd, ids.txNewLine);
            },
            &stop))
        return;  // stopped before the area was read
    const SendPayload payload = BuildSendPayload(text, list, hex);
    if (hex && payload.nonHex && WarnsOfNonHex(link_->Kind())) Warn(platform::UiText(lbtext::kNonHex), stop);
    if (!CheckLink(SendCheck::TextWrite, stop)) return;
    const std::string checksum = sendtools::ChecksumBytes(checksum_.load(), payload.data);
    RunTextSend(payload.data, newLine, TextChunk(link_->Kind()), LinkOf(stop), checksum);
}

void TransmitPath::SendFileOnce(FileSlot* slot, const platform::StopSignal& stop) {
    if (!CheckLink(SendCheck::FileStart, stop)) return;
    DWORD size = 0;
    {
        std::lock_guard<std::mutex> hold(slot->lock);
        // A closed file gives no size (all ones) and no bytes: such a job
        // sends nothing until it is stopped.
        SetFilePointer(slot->file, 0, nullptr, FILE_BEGIN);
        size = GetFileSize(slot->file, nullptr);
    }
    FileReader read = [slot](char* buffer, size_t capacity) -> size_t {
        std::lock_guard<std::mutex> hold(slot->lock);
        DWORD got = 0;
        if (slot->file == INVALID_HANDLE_VALUE ||
            !ReadFile(slot->file, buffer, static_cast<DWORD>(capacity), &got, nullptr))
            return 0;
        return got;
    };
    const LinkKind kind = link_->Kind();
    RunFileSend(static_cast<int64_t>(size), FileChunk(kind), ChecksBeforeEachFileChunk(kind), read, LinkOf(stop));
}

// The body of a job's worker: one send, or sends at the interval while the
// loop box is checked, until the job is stopped.
void TransmitPath::RunJob(const std::shared_ptr<SendJob>& job, const platform::StopSignal& stop) {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    long interval = 0;
    if (!pane_.Ui().Call([&] { interval = ReadInterval(wnd, ids.interval); }, &stop)) return;
    while (!stop.Raised()) {
        t_pass.keep = pane_.Receive().Frames().Get().style.marker;
        t_pass.tooLong = false;
        t_pass.bytes.clear();
        if (job->file)
            SendFileOnce(job->file, stop);
        else
            SendOnce(stop);
        // The pass as a frame of its own, at the time it finished.
        if (t_pass.keep && !t_pass.tooLong) pane_.Receive().ShowSentFrame(t_pass.bytes, FrameStampNow(), &stop);
        bool loop = true;
        const bool asked = pane_.Ui().Call(
            [&] {
                pane_.Counters().ShowNow();  // the pass's count shows before the caption changes
                loop = Checked(wnd, ids.txLoop);
                if (loop) return;
                // A single send ends here. The caption goes back to the
                // idle one ("发送") unless the job was stopped (and perhaps
                // replaced) meanwhile.
                job->worker.RequestStop();
                if (job_ == job) {
                    job_.reset();
                    SetText(wnd, ids.sendButton, platform::UiWide(lbtext::kSend).c_str());
                }
            },
            &stop);
        if (!asked || !loop) return;
        // The interval, ended early once the job is stopped.
        stop.Sleep(static_cast<DWORD>(interval > 0 ? interval : 0));
    }
}

void TransmitPath::StartSendJob(FileSlot* file) {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    if (!link_) return;  // a pane that has no link sends nothing
    if (!LinkReadyOrWarn()) return;
    auto job = std::make_shared<SendJob>();
    job->file = file;
    job_ = job;
    SetText(wnd, ids.sendButton, platform::UiWide(lbtext::kStopSending).c_str());
    // The body holds the job until it returns; the job's worker lets the
    // body go before it reports completion.
    const bool started = job->worker.Start([this, job](const platform::StopSignal& stop) { RunJob(job, stop); });
    if (!started) {
        job_.reset();
        ShowIdleCaption();
        return;
    }
    if (Checked(wnd, ids.txLoop)) {
        Enable(wnd, ids.txLoop, false);
        Enable(wnd, ids.txFile, false);
    }
}

// The open dialog: the chosen file goes into the send-file slot and its path
// into the emptied send area, which is disabled with its hex box and clear
// button while the file is chosen.
void TransmitPath::ChooseSendFile() {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    wchar_t name[MAX_PATH];
    if (!AskFileName(wnd, false, name)) {
        CheckDlgButton(wnd, ids.txFile, BST_UNCHECKED);
        return;
    }
    HANDLE file =
        CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        MessageBoxW(nullptr, platform::UiWide(lbtext::kFileOpenFailed).c_str(),
                    platform::UiWide(lbtext::kFileErrorCaption).c_str(), MB_OK | MB_ICONERROR);
        CheckDlgButton(wnd, ids.txFile, BST_UNCHECKED);
        return;
    }
    FillFileSlot(&send_, file);
    if (TextArea* a = pane_.TxArea()) {
        a->Clear();
        a->AppendText(platform::WideToBytes(name));
    }
    Enable(wnd, ids.txArea, false);
    Enable(wnd, ids.txHex, false);
    Enable(wnd, ids.txClear, false);
}

void TransmitPath::ShowIdleCaption() {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    const lbtext::TextPair& caption = Checked(wnd, ids.txLoop) ? lbtext::kStartSending : lbtext::kSend;
    SetText(wnd, ids.sendButton, platform::UiWide(caption).c_str());
}

bool TransmitPath::SendJobRunning() const { return job_ && !job_->worker.StopRequested(); }

void TransmitPath::StopSendJob() {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    if (job_) job_->worker.RequestStop();
    Sleep(50);
    // The stopped worker gives up any call into this thread, so the wait
    // cannot hang on this thread; only a write the system still holds keeps
    // it longer.
    if (job_) job_->worker.Finish("send job");
    job_.reset();
    Enable(wnd, ids.txLoop, true);
    Enable(wnd, ids.txFile, true);
    SetText(wnd, ids.sendButton, platform::UiWide(lbtext::kStartSending).c_str());
}

void TransmitPath::OnSendButton() {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    if (SendJobRunning()) {
        Enable(wnd, ids.sendButton, false);
        StopSendJob();
        Enable(wnd, ids.sendButton, true);
        return;
    }
    if (MessageJobRunning()) {
        MessageBoxW(wnd, platform::UiWide(lbtext::kCommandListRunning).c_str(),
                    platform::UiWide(lbtext::kWarningCaption).c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    if (ReadInterval(wnd, ids.interval) <= 0 && Checked(wnd, ids.txLoop)) {
        MessageBoxW(wnd, platform::UiWide(lbtext::kZeroInterval).c_str(),
                    platform::UiWide(lbtext::kWarningCaption).c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    StartSendJob(Checked(wnd, ids.txFile) ? &send_ : nullptr);
}

void TransmitPath::OnSendFileBoxToggled() {
    const PaneIds& ids = pane_.Ids();
    HWND wnd = pane_.Window();
    if (Checked(wnd, ids.txFile)) {
        ChooseSendFile();
        return;
    }
    CloseFileSlot(&send_);
    Enable(wnd, ids.txArea, true);
    Enable(wnd, ids.txHex, true);
    Enable(wnd, ids.txClear, true);
    pane_.ClearArea(ids.txArea);
}

bool TransmitPath::LinkReadyOrWarn() {
    if (link_->Ready()) return true;
    MessageBoxW(pane_.Window(), platform::BytesToWide(link_->NotReadyText(), CP_UTF8).c_str(),
                platform::UiWide(lbtext::kWarningCaption).c_str(), MB_OK | MB_ICONWARNING);
    return false;
}

// ---- messages of the send tools

TransmitPath::MessageResult TransmitPath::WriteMessage(const std::string& message, const platform::StopSignal* stop) {
    if (message.empty()) return MessageResult::Nothing;
    if (!link_) return MessageResult::LinkLost;
    if (link_->Kind() == LinkKind::Udp && message.size() > sendtools::kMaxDatagram) return MessageResult::TooLong;
    PaneCounters& counters = pane_.Counters();
    {
        std::lock_guard<std::mutex> hold(write_);
        size_t at = 0;
        while (at < message.size()) {
            const size_t rest = message.size() - at;
            const long k = link_->Write(message.data() + at, rest);
            if (k > 0) {
                const size_t accepted = std::min(static_cast<size_t>(k), rest);
                at += accepted;
                counters.AddSent(static_cast<uint32_t>(accepted));
                counters.ShowSoon();
                continue;
            }
            if (stop && stop->Raised()) return MessageResult::Stopped;
            if (!link_->Ready() || link_->Check(SendCheck::TextStart) || link_->Check(SendCheck::TextWrite))
                return MessageResult::LinkLost;
            Sleep(1);
        }
    }
    if (pane_.Receive().Frames().Get().style.marker) pane_.Receive().ShowSentFrame(message, FrameStampNow(), stop);
    return MessageResult::Sent;
}

TransmitPath::JobStart TransmitPath::StartMessageJob(platform::Worker::Body body) {
    if (SendJobRunning()) return JobStart::SendJobRunning;
    if (MessageJobRunning()) return JobStart::MessageJobRunning;
    if (!link_ || !LinkReadyOrWarn()) return JobStart::NotReady;
    // Each job has a worker of its own: one stopped late never acts for a newer one.
    auto worker = std::make_unique<platform::Worker>();
    if (!worker->Start(std::move(body))) return JobStart::NotReady;
    messages_ = std::move(worker);
    return JobStart::Started;
}

bool TransmitPath::MessageJobRunning() const {
    return messages_ && messages_->Running() && !messages_->StopRequested();
}

void TransmitPath::StopMessageJob() {
    if (!messages_) return;
    messages_->RequestStop();
    messages_->Finish("command list");
}

}  // namespace panes
