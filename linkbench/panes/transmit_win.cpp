// Transmit path of both panes: the send button, the send job and its worker,
// one send of the send area or of the chosen file, and the open dialog of
// the send-file box.
//
// Every send, even a single one, runs on its own worker thread. The worker
// reads the controls, shows the sent counter, sets the button's caption and
// shows its warnings through calls into the window's thread; a warning holds
// the worker until it is dismissed. Each job has its own running flag, so a
// stopped worker that wakes late never acts for a newer job.
#include <thread>

#include "linkbench/panes/panes_win.h"
#include "linkbench/panes/sendplan.h"
#include "linkbench/resources/resource.h"

struct panes::SendJob {
    PaneId pane = PaneId::Serial;
    FileSlot* file = nullptr;  // the send-file slot, or none: the send area
    std::atomic<bool> running{true};
};

namespace panes {

namespace {

constexpr int kUdp = 0, kTcpServer = 1;

void Warn(const wchar_t* text) {
    RunOnUi([text] { MessageBoxW(MainWindow(), text, L"警告", MB_OK | MB_ICONWARNING); });
}

// The network pane can send: an endpoint and, as a server, a client.
bool NetReady(const NetLinkView& v) {
    return v.endpoint != INVALID_SOCKET && (v.mode != kTcpServer || v.data != INVALID_SOCKET);
}

LinkKind KindOf(PaneId pane) {
    if (pane == PaneId::Serial) return LinkKind::Serial;
    return NetLink().mode == kUdp ? LinkKind::Udp : LinkKind::Tcp;
}

// Offers bytes to the pane's link; returns the count it accepted.
long LinkSend(PaneId pane, const char* bytes, size_t count) {
    if (pane == PaneId::Serial) {
        if (!SerialPortOpen()) return 0;
        DWORD written = 0;
        if (!WriteFile(SerialPortHandle(), bytes, static_cast<DWORD>(count), &written, nullptr)) return 0;
        return static_cast<long>(written);
    }
    const NetLinkView v = NetLink();
    if (v.data == INVALID_SOCKET) return 0;
    const int r = v.mode == kUdp
                      ? sendto(v.data, bytes, static_cast<int>(count), 0, reinterpret_cast<const sockaddr*>(&v.remote),
                               sizeof(v.remote))
                      : send(v.data, bytes, static_cast<int>(count), 0);
    return r == SOCKET_ERROR ? 0 : r;
}

SendLink LinkOf(const std::shared_ptr<SendJob>& job) {
    const PaneId pane = job->pane;
    SendLink l;
    l.send = [pane](const char* b, size_t n) { return LinkSend(pane, b, n); };
    l.running = [job] { return job->running.load(); };
    l.counted = [pane](uint32_t added) {
        Pane(pane).sent.fetch_add(added);
        ShowCountersSoon(pane);
    };
    l.pause = [] { Sleep(1); };
    return l;
}

void SendOnce(const std::shared_ptr<SendJob>& job) {
    const PaneId pane = job->pane;
    const bool net = pane == PaneId::Net;
    if (net && !NetReady(NetLink())) {
        Warn(L"无客户端接入，无法发送数据");
        return;
    }
    std::string text;
    NulPositionList list;
    bool hex = false, newLine = false;
    RunOnUi([&] {
        const PaneIds& ids = Ids(pane);
        if (TextArea* a = AreaById(ids.txArea)) {
            a->Sync();
            text = a->Model().Bytes();
            list = a->Model().Nuls();
        }
        hex = Checked(ids.txHex);
        newLine = Checked(ids.txNewLine);
    });
    const SendPayload payload = BuildSendPayload(text, list, hex);
    if (net && hex && payload.nonHex) Warn(L"当前数据存在非16进制字符，已忽略！");
    if (!net) {
        if (!SerialPortOpen()) {
            Warn(L"未连接串口，无法发送数据");
            return;
        }
        DWORD errors = 0;
        COMSTAT status{};
        if (!ClearCommError(SerialPortHandle(), &errors, &status)) {
            Warn(L"发送数据失败!\n");
            return;
        }
    } else if (!NetLink().active) {
        Warn(L"无网络连接，无法发送数据");
        return;
    }
    RunTextSend(payload.data, newLine, TextChunk(KindOf(pane)), LinkOf(job));
}

void SendFileOnce(const std::shared_ptr<SendJob>& job) {
    const PaneId pane = job->pane;
    if (pane == PaneId::Net) {
        const NetLinkView v = NetLink();
        if (!NetReady(v)) {
            Warn(L"无客户端接入，无法发送数据");
            return;
        }
        if (!v.active) {
            Warn(L"无网络连接，无法发送数据");
            return;
        }
    }
    FileSlot* slot = job->file;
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
        if (slot->file == INVALID_HANDLE_VALUE || !ReadFile(slot->file, buffer, static_cast<DWORD>(capacity), &got, nullptr))
            return 0;
        return got;
    };
    const LinkKind kind = KindOf(pane);
    RunFileSend(static_cast<int64_t>(size), FileChunk(kind), kind != LinkKind::Udp, read, LinkOf(job));
}

// Sleeps for the interval, ending early once the job is stopped.
void WaitInterval(const SendJob& job, long interval) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(interval > 0 ? interval : 0);
    for (ULONGLONG now = GetTickCount64(); job.running && now < end; now = GetTickCount64()) {
        const ULONGLONG left = end - now;
        Sleep(static_cast<DWORD>(left < 5 ? left : 5));
    }
}

void Worker(std::shared_ptr<SendJob> job) {
    try {
        const PaneIds& ids = Ids(job->pane);
        long interval = 0;
        RunOnUi([&] { interval = ReadInterval(ids.interval); });
        while (job->running) {
            if (job->file) SendFileOnce(job); else SendOnce(job);
            bool loop = true;
            RunOnUi([&] {
                ShowCountersNow(job->pane);  // the pass's count shows before the caption changes
                loop = Checked(ids.txLoop);
                if (loop) return;
                // A single send ends here. The caption goes back to "发送"
                // unless the job was stopped (and perhaps replaced) meanwhile.
                job->running = false;
                PaneState& p = Pane(job->pane);
                if (p.job == job) {
                    p.job.reset();
                    SetText(ids.sendButton, L"发送");
                }
            });
            if (!loop) return;
            WaitInterval(*job, interval);
        }
    } catch (...) {
        // Nothing may leave the thread.
    }
}

void StartSendJob(PaneId pane, FileSlot* file) {
    const PaneIds& ids = Ids(pane);
    const bool ready = pane == PaneId::Serial ? SerialPortOpen() : NetReady(NetLink());
    if (!ready) {
        MessageBoxW(MainWindow(), pane == PaneId::Serial ? L"串口未打开，无法发送数据" : L"无客户端接入，无法发送数据",
                    L"警告", MB_OK | MB_ICONWARNING);
        return;
    }
    auto job = std::make_shared<SendJob>();
    job->pane = pane;
    job->file = file;
    PaneState& p = Pane(pane);
    p.job = job;
    SetText(ids.sendButton, L"停止发送");
    try {
        std::thread(Worker, job).detach();
    } catch (...) {
        p.job.reset();
        SetText(ids.sendButton, Checked(ids.txLoop) ? L"开始发送" : L"发送");
        return;
    }
    if (Checked(ids.txLoop)) {
        Enable(ids.txLoop, false);
        Enable(ids.txFile, false);
    }
}

// The open dialog: the chosen file goes into the send-file slot and its path
// into the emptied send area, which is disabled with its hex box and clear
// button while the file is chosen.
void ChooseSendFile(PaneId pane) {
    const PaneIds& ids = Ids(pane);
    wchar_t name[MAX_PATH];
    if (!AskFileName(false, name)) {
        CheckDlgButton(MainWindow(), ids.txFile, BST_UNCHECKED);
        return;
    }
    HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        MessageBoxW(nullptr, L"文件打开失败！", L" 信息提示 ", MB_OK | MB_ICONERROR);
        CheckDlgButton(MainWindow(), ids.txFile, BST_UNCHECKED);
        return;
    }
    FillFileSlot(SendFileSlot(pane), file);
    if (TextArea* a = AreaById(ids.txArea)) {
        a->Clear();
        a->AppendText(WideToAcp(name, wcslen(name)));
    }
    Enable(ids.txArea, false);
    Enable(ids.txHex, false);
    Enable(ids.txClear, false);
}

}  // namespace

}  // namespace panes

using namespace panes;

bool SendJobRunning(PaneId pane) {
    const PaneState& p = Pane(pane);
    return p.job && p.job->running;
}

void StopSendJob(PaneId pane) {
    const PaneIds& ids = Ids(pane);
    PaneState& p = Pane(pane);
    if (p.job) p.job->running = false;
    Sleep(50);
    p.job.reset();  // not joined: the worker ends at its next check
    Enable(ids.txLoop, true);
    Enable(ids.txFile, true);
    SetText(ids.sendButton, L"开始发送");
}

void OnSendButton(PaneId pane) {
    const PaneIds& ids = Ids(pane);
    if (SendJobRunning(pane)) {
        Enable(ids.sendButton, false);
        StopSendJob(pane);
        Enable(ids.sendButton, true);
        return;
    }
    if (ReadInterval(ids.interval) <= 0 && Checked(ids.txLoop)) {
        MessageBoxW(MainWindow(), L"时间间隔值不能为 \"0\" ！", L"警告", MB_OK | MB_ICONWARNING);
        return;
    }
    StartSendJob(pane, Checked(ids.txFile) ? SendFileSlot(pane) : nullptr);
}

void OnSendFileBoxToggled(PaneId pane) {
    const PaneIds& ids = Ids(pane);
    if (Checked(ids.txFile)) {
        ChooseSendFile(pane);
        return;
    }
    CloseFileSlot(SendFileSlot(pane));
    Enable(ids.txArea, true);
    Enable(ids.txHex, true);
    Enable(ids.txClear, true);
    ClearTextArea(MainWindow(), ids.txArea);
}
