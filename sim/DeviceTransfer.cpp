// The file transfers the device makes as a TFTP client of the PC: firmware,
// certificate, key and configuration files fetched, configuration backups sent.
#include "Device.h"
#include "TftpClient.h"

#include <curl/curl.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/ds_agent.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

namespace sim {

namespace {

const Oid kTftpServer = under(kRoot, {4, 3, 2, 1, 0});
const Oid kTftpFile = under(kRoot, {4, 3, 2, 2, 0});
const Oid kTftpCommand = under(kRoot, {4, 3, 2, 4, 0});
const Oid kUpgradeCommand = under(kRoot, {4, 3, 2, 5, 0});

// TftpNothing names neither direction, so upgrade() refuses every transfer while it is selected.
enum TftpCommand { TftpGet = 2, TftpPut = 3, TftpNothing = 4 };
enum Upgrade {
    // ConfigSetting is the one command that sends a file to the PC; every other transfer command
    // fetches one.
    FirmwareUpdate = 1, ConfigSetting = 2, ConfigSave = 3, Reboot = 4, Nothing = 6,
    CertificateUpdate = 7, KeyUpdate = 8,
};

std::string dotted(const Value &v)
{
    // The host for the URL is formatTagValue's text with its first three characters dropped.
    return formatTagValue(v).substr(3);
}

// State for collect(): the buffer that receives the file and the byte count after which the client
// stalls (-1: never).
struct Download {
    std::string *data;
    long stallAfter;
};

// A client that stalls goes silent: it holds the block it has, acknowledging nothing,
// longer than the PC waits, then gives up (libcurl's pause does not stop a TFTP
// transfer, and an abort alone would tell the PC at once with an ERROR).
constexpr auto kStallSilence = std::chrono::seconds(4);

size_t collect(char *data, size_t size, size_t n, void *user)
{
    auto *d = static_cast<Download *>(user);
    // If taking this chunk would pass stallAfter, the client goes silent, and returning 0 makes
    // libcurl end the transfer with a write error; stallAfter 1000 with 512-byte blocks keeps the
    // first block and stalls on the second, since 1024 > 1000.
    if (d->stallAfter >= 0 && d->data->size() + size * n > static_cast<std::size_t>(d->stallAfter)) {
        std::this_thread::sleep_for(kStallSilence);
        return 0;
    }
    d->data->append(data, size * n);
    return size * n;
}

// State for feed(): the file, how much of it has gone out, and the stall point.
struct Upload {
    const std::string *data;
    std::size_t offset = 0;
    long stallAfter = -1;
};

size_t feed(char *buffer, size_t size, size_t n, void *user)
{
    auto *u = static_cast<Upload *>(user);
    // Stalls only once stallAfter bytes have been handed over, before giving libcurl any more.
    if (u->stallAfter >= 0 && u->offset >= static_cast<std::size_t>(u->stallAfter)) {
        std::this_thread::sleep_for(kStallSilence);
        return CURL_READFUNC_ABORT;
    }
    // Hands over at most the buffer's size; at the end of the file count is 0, which tells libcurl
    // the upload is complete.
    std::size_t count = std::min(size * n, u->data->size() - u->offset);
    std::memcpy(buffer, u->data->data() + u->offset, count);
    u->offset += count;
    return count;
}

// The address the agent answers on ("udp:ADDRESS:PORT"): a device has one address, and
// its TFTP client sends from it too, so that tests can tell the device from other hosts
// on loopback. Empty when the agent listens on every address.
std::string ownAddress()
{
    // Reads the agent's listening endpoint from net-snmp's default store.
    const char *ports = netsnmp_ds_get_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_PORTS);
    std::string endpoint = ports ? ports : "";
    if (endpoint.rfind("udp:", 0) == 0)
        endpoint.erase(0, 4);
    const std::size_t colon = endpoint.rfind(':');
    const std::string address = colon == std::string::npos ? std::string() : endpoint.substr(0, colon);
    return address == "0.0.0.0" ? std::string() : address;
}

} // namespace

// Runs one blocking TFTP transfer: an upload sends data, a download replaces data with what
// arrives. Any failure returns false with error set.
bool tftp(const std::string &host, int port, int blockSize, const std::string &name,
          bool upload, std::string &data, std::string &error, long stallAfter)
{
    CURL *curl = curl_easy_init();
    if (!curl) {
        error = "cannot start a transfer";
        return false;
    }
    // The name is percent-escaped so that characters such as spaces survive in the URL path.
    char *escaped = curl_easy_escape(curl, name.c_str(), static_cast<int>(name.size()));
    std::string url = "tftp://" + host + ":" + std::to_string(port) + "/" + (escaped ? escaped : "");
    curl_free(escaped);
    char errbuf[CURL_ERROR_SIZE] = {};
    Upload up{&data, 0, stallAfter};
    Download down{&data, stallAfter};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    // NOSIGNAL keeps libcurl from using signals for its timeouts; a whole transfer may take at
    // most 120 s, and reaching the server at most 5 s.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
    const std::string from = ownAddress();
    if (!from.empty())
        curl_easy_setopt(curl, CURLOPT_INTERFACE, ("host!" + from).c_str());
    if (blockSize > 0)
        curl_easy_setopt(curl, CURLOPT_TFTP_BLKSIZE, static_cast<long>(blockSize));
    if (upload) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, feed);
        curl_easy_setopt(curl, CURLOPT_READDATA, &up);
        // The size is given so that the upload's length is known before it starts.
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
    } else {
        // A download starts from an empty buffer, so a failed one leaves only what arrived before
        // the failure.
        data.clear();
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &down);
    }
    CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        // The error buffer is more specific; when libcurl left it empty, the generic text for the
        // code is used.
        error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
        return false;
    }
    return true;
}

namespace {

void keepFetched(const Device &device, const std::string &name, const std::string &data)
{
    if (device.options().keepFetchedDir.empty())
        return;
    // Only the last part of the name: a name never leads out of the folder.
    const std::size_t slash = name.find_last_of('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // A name that ends in '/' or names "." or ".." is not kept.
    if (base.empty() || base == "." || base == "..")
        return;
    std::ofstream(device.options().keepFetchedDir + "/" + base, std::ios::binary | std::ios::trunc) << data;
}

// Carries out one value written to the upgrade command. It reads the server, file and direction
// from the current state, which set() has already filled with the same request's values, and
// returns the status set() reports for this varbind.
int upgrade(Device &device, long command)
{
    if (command == Nothing)
        return NoError;
    if (command == Reboot) {
        device.scheduleRestart();
        return NoError;
    }
    // std::map::at throws if an object is absent, so the transfer objects must be in the current
    // state.
    const long direction = device.current().at(kTftpCommand).integer;
    const bool fetch = command != ConfigSetting;
    if (direction != (fetch ? TftpGet : TftpPut))
        return InconsistentValue; // the transfer command must name the matching direction
    const std::string host = dotted(device.current().at(kTftpServer));
    const std::string name = device.current().at(kTftpFile).octets;
    if (host == "0.0.0.0" || name.empty())
        return InconsistentValue;

    // report holds device by reference, so it stays usable in the deferred job for as long as the
    // device lives.
    auto report = [&device](const std::string &line) {
        if (device.options().report)
            device.options().report(line);
    };
    std::string data, error;
    // The simulated faults are checked in this order, and each one answers noError with nothing
    // sent at that moment: a blocked client, a lost upload, a delayed upload.
    if (device.options().tftpBlocked) {
        report(std::string("tftp ") + (fetch ? "get " : "put ") + name + " blocked");
        return NoError;
    }
    const long stall = device.options().tftpStallAfter;
    if (!fetch && device.options().loseUploads) {
        report("tftp put " + name + " lost");
        return NoError;
    }
    if (!fetch && device.options().uploadDelaySeconds > 0) {
        const int port = device.options().tftpPort;
        const int blockSize = device.options().tftpBlockSize;
        // host, name and the options are copied into the job because upgrade() has returned by the
        // time it runs. configText() is read then, so settings changed in the meantime are in the
        // backup, and the delayed upload never stalls.
        device.defer(std::chrono::seconds(device.options().uploadDelaySeconds), [&device, host, port, blockSize, name, report] {
            std::string file = device.configText(), failure;
            if (tftp(host, port, blockSize, name, true, file, failure, -1))
                report("tftp put " + name + " " + std::to_string(file.size()) + " bytes (late)");
            else
                report("tftp put " + name + " failed: " + failure);
        });
        return NoError;
    }
    if (!fetch) {
        data = device.configText();
        if (!tftp(host, device.options().tftpPort, device.options().tftpBlockSize, name, true, data, error, stall)) {
            report("tftp put " + name + " failed: " + error);
            // A failed transfer fails the varbind with genErr, which makes set() restore the whole
            // request.
            return GenErr;
        }
        report("tftp put " + name + " " + std::to_string(data.size()) + " bytes");
        return NoError;
    }
    if (!tftp(host, device.options().tftpPort, device.options().tftpBlockSize, name, false, data, error, stall)) {
        report("tftp get " + name + " failed: " + error);
        return GenErr;
    }
    // Every fetched file is kept before a configuration is checked, so a rejected configuration is
    // kept too.
    keepFetched(device, name, data);
    if (command == FirmwareUpdate)
        device.firmwareFetched();
    const char *what = command == FirmwareUpdate ? "firmware"
                     : command == CertificateUpdate ? "certificate"
                     : command == KeyUpdate ? "key" : "config";
    if (command == ConfigSave) {
        // A configuration file is taken whole or not at all; it may only carry
        // settings, never values the device reports about itself.
        State incoming;
        try {
            // parseText reports a bad line by throwing ParseError, and the whole file is then
            // refused with wrongValue.
            incoming = parseText(data);
        } catch (const ParseError &e) {
            report("tftp get " + name + " config rejected: line " + std::to_string(e.line) + ": " + e.what());
            return WrongValue;
        }
        // Every entry is checked before any is written: it must exist, be a Setting and pass
        // check(), so one bad entry leaves the device unchanged.
        for (const auto &[oid, value] : incoming) {
            const Rule *rule = device.ruleFor(oid);
            if (!device.current().count(oid) || !rule || rule->kind != Kind::Setting
                || device.check({oid, value}, false) != NoError) {
                report("tftp get " + name + " config rejected: " + formatRecord(oid, value));
                return WrongValue;
            }
        }
        for (const auto &[oid, value] : incoming)
            device.current()[oid] = value;
        // Accepted values are stored so that they survive a restart, then applied by the
        // subsystems.
        device.store();
        device.activate();
    }
    report("tftp get " + name + " " + what + " " + std::to_string(data.size()) + " bytes");
    return NoError;
}

std::optional<int> behaviour(Device &device, const Varbind &vb)
{
    // Only the upgrade command is handled here; nullopt lets runBehaviour() try the next
    // subsystem.
    if (vb.oid != kUpgradeCommand)
        return std::nullopt;
    return upgrade(device, vb.value.integer);
}

} // namespace

Subsystem transferSubsystem()
{
    // check() limits the file name to 127 octets and the two commands to the values listed.
    return {
        {
            {kTftpServer, Kind::Transfer},
            {kTftpFile, Kind::Transfer, {}, 127},
            {kTftpCommand, Kind::Transfer, {TftpGet, TftpPut, TftpNothing}},
            {kUpgradeCommand, Kind::Command,
             {FirmwareUpdate, ConfigSetting, ConfigSave, Reboot, Nothing, CertificateUpdate, KeyUpdate}},
        },
        behaviour,
        {},
    };
}

} // namespace sim
