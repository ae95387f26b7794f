// Exchange engine state machine and its worker loop.
#include "modcfg/wire/exchange_engine.h"

#include <array>
#include <cstdio>

#include "platform/ui_text.h"

namespace modcfg {

namespace {
std::string WithCode(const char* format, int code) {
    char text[64];
    std::snprintf(text, sizeof text, format, code);
    return text;
}
}  // namespace

std::string SocketErrorText(int code) { return WithCode("socket error : %d", code); }
std::string BindErrorText(int code) { return WithCode("bind error : %d", code); }
std::string SendtoErrorText(int code) { return WithCode("sendto error : %d", code); }
std::string RecvfromErrorText(int code) { return WithCode("recvfrom error : %d", code); }

std::string SearchingText(bool chinese) {
    return platform::TextPair{"正在搜索设备.....", "Searching Device....."}.In(chinese);
}
std::string SearchFinishedText(bool chinese) {
    return platform::TextPair{"设备搜索完成!", "Searching Finished!"}.In(chinese);
}

std::string AdapterTraceLine(const std::string& addressText, const MacAddress& mac) {
    return "ip:" + addressText + "\t\tmac: " + FormatMac(mac);
}

bool ExchangeEngine::Arm(const ConfigPacket& request, ResponseHandler& handler, ExchangeControl reenableControl,
                         bool chinese) {
    if (busy_.load()) return false;
    reenable_ = reenableControl;
    request_ = request;
    destAddress_ = exchange::kBroadcastAddress;
    destPort_ = exchange::kModulePort;
    handler_ = &handler;
    chinese_ = chinese;
    search_ = false;
    timeouts_ = 0;
    ended_ = false;
    effects_.clear();
    busy_.store(true);
    return true;
}

std::vector<ExchangeEffect> ExchangeEngine::AbandonBeforeSend() {
    request_.Clear();
    return {{ExchangeEffect::Kind::CloseSocket, {}, exchange::kNoControl},
            {ExchangeEffect::Kind::EnableControl, {}, ExchangeControl::AdapterSelector}};
}

ExchangeStep ExchangeEngine::Begin() {
    search_ = request_.CommandByte() == static_cast<std::uint8_t>(ConfigCommand::Search);
    timeouts_ = 0;
    return ExchangeStep::Send;
}

ExchangeStep ExchangeEngine::OnSent(int error) {
    if (ended_) return ExchangeStep::Ended;
    if (error != 0) return End(SendtoErrorText(error));
    timeouts_ = 0;
    return ExchangeStep::Receive;
}

ExchangeStep ExchangeEngine::OnReceive(const ReceiveOutcome& outcome) {
    if (ended_) return ExchangeStep::Ended;
    switch (outcome.kind) {
    case ReceiveOutcome::Kind::Timeout:
        if (timeouts_ < exchange::kToleratedTimeouts) {
            ++timeouts_;
            return ExchangeStep::Receive;
        }
        return End({});
    case ReceiveOutcome::Kind::Error:
        // A socket that reports its time-out as an error code is a time-out too.
        if (outcome.error == exchange::kTimedOutError) return OnReceive(ReceiveOutcome::TimedOut());
        return End(RecvfromErrorText(outcome.error));
    case ReceiveOutcome::Kind::Datagram: break;
    }
    if (outcome.size > packet::kSize) return End(RecvfromErrorText(exchange::kMessageSizeError));
    timeouts_ = 0;
    const ConfigPacket reply = ConfigPacket::FromDatagram(outcome.data, outcome.size);
    int result = kHandlerFailed;
    try {
        result = handler_ != nullptr ? handler_->Judge(reply, request_) : kHandlerFailed;
    } catch (...) {
        // A handler that cannot finish its work fails the exchange; the end still
        // runs so the engine becomes idle again. The worker loop traces it.
        result = kHandlerFailed;
        handlerFailed_ = true;
    }
    if (result == kHandlerKeepListening) return ExchangeStep::Receive;
    return End({});
}

ExchangeStep ExchangeEngine::End(const std::string& errorText) {
    ended_ = true;
    effects_.clear();
    if (!errorText.empty()) effects_.push_back({ExchangeEffect::Kind::ShowStatus, errorText, exchange::kNoControl});
    effects_.push_back({ExchangeEffect::Kind::CloseSocket, {}, exchange::kNoControl});
    request_.Clear();  // the next request begins with a clean buffer
    effects_.push_back({ExchangeEffect::Kind::ClearBusy, {}, exchange::kNoControl});
    if (reenable_ != exchange::kNoControl) effects_.push_back({ExchangeEffect::Kind::EnableControl, {}, reenable_});
    effects_.push_back({ExchangeEffect::Kind::EnableControl, {}, ExchangeControl::AdapterSelector});
    if (search_)
        effects_.push_back({ExchangeEffect::Kind::ShowStatus, SearchFinishedText(chinese_), exchange::kNoControl});
    handler_ = nullptr;
    return ExchangeStep::Ended;
}

std::vector<ExchangeEffect> ExchangeEngine::TakeEffects() {
    std::vector<ExchangeEffect> out;
    out.swap(effects_);
    return out;
}

void RunExchange(ExchangeEngine& engine, ExchangeSocket& socket, ExchangeSink& sink) {
    std::array<std::uint8_t, packet::kSize> buffer{};
    ExchangeStep step = engine.Begin();
    while (step != ExchangeStep::Ended) {
        if (step == ExchangeStep::Send) {
            const ConfigPacket& request = engine.Request();
            step = engine.OnSent(
                socket.SendTo(request.Bytes(), request.Size(), engine.DestinationAddress(), engine.DestinationPort()));
        } else {
            buffer.fill(0);
            step = engine.OnReceive(socket.Receive(buffer.data(), buffer.size()));
            if (engine.TakeHandlerFailure()) sink.Trace("modcfg: a response handler failed; the exchange ends\n");
        }
    }
    for (const ExchangeEffect& effect : engine.TakeEffects()) {
        if (effect.kind == ExchangeEffect::Kind::CloseSocket)
            socket.Close();
        else
            sink.Apply(effect);
    }
}

}  // namespace modcfg
