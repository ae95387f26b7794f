// `search`: one search as the window makes it, through the window's exchange
// engine and search handler, and the modules that answered.
#include "modcfg/wire/exchange_engine.h"
#include "modcfg/wire/search_handler.h"
#include "modcfgctl/record_fields.h"
#include "modcfgctl/tool.h"
#include "modcfgctl/tool_class.h"

namespace modcfgctl {

namespace {

// The search's socket and sinks for the window's exchange engine.
class LinkSocket : public modcfg::ExchangeSocket {
public:
    LinkSocket(DatagramLink& link, int timeoutMs) : link_(link), timeoutMs_(timeoutMs) {}
    int SendTo(const std::uint8_t* data, std::size_t size, std::uint32_t, std::uint16_t) override {
        std::string text;
        const int e = link_.Broadcast(data, size, &text);
        if (e != 0) sendError = text;
        return e;
    }
    modcfg::ReceiveOutcome Receive(std::uint8_t* buffer, std::size_t capacity) override {
        const LinkReceive r = link_.Receive(buffer, capacity, timeoutMs_);
        switch (r.kind) {
        case LinkReceive::Kind::Datagram: return modcfg::ReceiveOutcome::Datagram(buffer, r.size);
        case LinkReceive::Kind::Timeout: return modcfg::ReceiveOutcome::TimedOut();
        case LinkReceive::Kind::Error:
            receiveError = r.errorText;
            return modcfg::ReceiveOutcome::Failed(r.error ? r.error : -1);
        }
        return modcfg::ReceiveOutcome::TimedOut();
    }
    void Close() override {}
    std::string sendError, receiveError;

private:
    DatagramLink& link_;
    int timeoutMs_;
};

class StatusSink : public modcfg::ExchangeSink {
public:
    void Apply(const modcfg::ExchangeEffect& e) override {
        if (e.kind == modcfg::ExchangeEffect::Kind::ShowStatus && e.text != modcfg::SearchFinishedText(false))
            errors.push_back(e.text);
    }
    std::vector<std::string> errors;
};

class RowSink : public modcfg::ModuleListSink {
public:
    void AppendModuleRow(const modcfg::ModuleRow& row) override { rows.push_back(row); }
    std::vector<modcfg::ModuleRow> rows;
};

}  // namespace

int Tool::Search() {
    const int timeoutMs = static_cast<int>(
        NumberOption("--timeout-ms", 1, 600000, modcfg::exchange::kReceiveTimeoutMs, "a number of milliseconds"));
    Open();
    modcfg::ExchangeEngine engine;
    RowSink rows;
    modcfg::SearchHandler handler(rows);
    StatusSink status;
    LinkSocket socket(*link_, timeoutMs);
    engine.Arm(modcfg::BuildSearchRequest(), handler, modcfg::exchange::kNoControl, false);
    modcfg::RunExchange(engine, socket, status);

    std::vector<std::vector<Cell>> table;
    for (const modcfg::ModuleRow& r : rows.rows) {
        std::uint64_t version = 0;
        const bool hasVersion = ParseDecimal(r.version, 255, &version);
        table.push_back({Cell::Bytes(*codec_, r.name), Cell::Text(r.ip), Cell::Text(r.mac),
                         hasVersion ? Cell::Number(static_cast<std::int64_t>(version)) : Cell::Null()});
    }
    const std::size_t n = rows.rows.size();
    printer_.Begin();
    printer_.List("modules", {{"NAME", "name"}, {"IP", "ip"}, {"MAC", "mac"}, {"VER", "version"}}, table);
    printer_.Member("count", Cell::Number(static_cast<std::int64_t>(n)));
    printer_.Line(std::to_string(n) + (n == 1 ? " module" : " modules"));
    printer_.End();
    if (!status.errors.empty()) {
        std::string why = status.errors.front();
        if (!socket.receiveError.empty()) why += " (" + socket.receiveError + ")";
        if (!socket.sendError.empty()) why += " (" + socket.sendError + ")";
        throw Failed("the search ended early: " + why);
    }
    return kExitOk;
}

}  // namespace modcfgctl
