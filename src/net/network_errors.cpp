/*
 * Maps a Qt network error to a fixed message in Chinese or English by searching a table of twelve
 * errors in order. Any error not in the table gives the caller's fallback text.
 */
#include "net/network_errors.h"

namespace {

// One row: the error and its message in each language, as UTF-8 text.
struct ErrorText {
    QNetworkReply::NetworkError error;
    const char *chinese;
    const char *english;
};

// The texts are read with fromUtf8, so this source has to stay encoded as UTF-8 for the Chinese
// messages to display correctly. Only the first row for an error can ever be returned.
const ErrorText error_texts[] = {
    {QNetworkReply::ConnectionRefusedError, "服务器拒绝连接,请核对URL是否正确或联系网络管理员",
     "The server refused the connection,please contact the network administrator"},
    {QNetworkReply::RemoteHostClosedError, "远程服务器关闭连接,请联系网络管理员",
     "Remote server closes connection,please contact the network administrator"},
    {QNetworkReply::HostNotFoundError, "主机未找到(DNS解析失败),请联系网络管理员",
     "Host not found(DNS resolution failed),please contact the network administrator"},
    {QNetworkReply::TimeoutError, "请求超时,请检查网络状况或联系网络管理员",
     "Request timeout,Please check the network condition or contact the network administrator"},
    {QNetworkReply::SslHandshakeFailedError, "SSL/TLS握手失败,请检查网络状况或联系网络管理员",
     "SSL/TLS handshake failed,Please check the network condition or contact the network administrator"},
    {QNetworkReply::TemporaryNetworkFailureError, "临时网络故障,请检查网络状况或联系网络管理员",
     "Temporary network malfunction,Please check the network condition or contact the network administrator"},
    {QNetworkReply::NetworkSessionFailedError, "网络会话失败(如网络切换),请检查网络状况或联系网络管理员",
     "Network session failed,Please check the network condition or contact the network administrator"},
    {QNetworkReply::ProxyConnectionRefusedError, "代理服务器拒绝连接,请联系网络管理员",
     "The server refused the connection,please contact the network administrator"},
    {QNetworkReply::ProxyConnectionClosedError, "代理服务器关闭连接,请联系网络管理员",
     "Proxy server closes connection,please contact the network administrator"},
    {QNetworkReply::ProxyNotFoundError, "代理服务器未找到,请联系网络管理员",
     "Proxy server not found,please contact the network administrator"},
    {QNetworkReply::ContentAccessDenied, "服务器拒绝访问,请联系网络管理员",
     "Server denies access,please contact the network administrator"},
    {QNetworkReply::InternalServerError, "服务器内部错误,请联系网络管理员",
     "Internal server error,please contact the network administrator"},
};

} // namespace

QString network_error_text(QNetworkReply::NetworkError error, bool english, const QString &other_text)
{
    // For example, TimeoutError (which HttpFetch also reports after its own time-out) with english
    // set returns the English time-out text. NoError or ContentNotFoundError is not in the table
    // and returns other_text.
    for (const ErrorText &row : error_texts) {
        if (row.error == error)
            return QString::fromUtf8(english ? row.english : row.chinese);
    }
    return other_text;
}
