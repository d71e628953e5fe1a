/*
 * Runs a real notifications worker against a loopback server and compares three results: the bytes
 * of the cache file, the listed titles and the count of new items. Accepted replies replace the
 * cache, with line ends turned into CR LF, and are parsed from there into the list. Refused
 * replies must leave an earlier cache and its parsed list in place. In each test the reply or
 * cache is set up before the worker's check starts, because the check reads the cache and then
 * sends its request.
 */
#include "NewsFixture.h"

#include "core/maker/Identity.h"

namespace
{
using Reply = LoopbackServer::Reply;

// Puts a CR before each LF that does not already follow one, so "a\nb\r\nc" becomes "a\r\nb\r\nc".
// A lone CR stays as it is, and text that already has CR LF comes back unchanged.
std::string withCrLf (const std::string& text)
{
    std::string out;
    char previous = 0;

    for (const auto c : text)
    {
        if (c == '\n' && previous != '\r')
            out += '\r';

        out += c;
        previous = c;
    }

    return out;
}

// The closing semicolon belongs to the joined text that titles() gives, not to the title itself,
// which ends after the version.
std::string noticeTitle (const std::string& version)
{
    return std::string ("New Version Available: v.") + version + ";";
}

// Both line ends are bare LF, so a test that expects this text in the cache has to pass it through
// withCrLf first.
std::string document (const std::string& version, const std::string& kind)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bxnews version=\"" + version + "\" kind=\"" + kind + "\"/>\n";
}

// Replies the worker accepts: they become the cache and are parsed.
struct AcceptedCase
{
    const char* name;
    std::string body;
    // Exact bytes expected on disk, which differ from the body where line ends are converted, a
    // byte order mark is dropped or the text is cut at a NUL.
    std::string cached;
    // Empty means that no notification is expected; otherwise exactly one is.
    std::string titles;
    // Kept apart from the titles because a newer version whose kind lacks the lower-case word
    // "update" is listed but not counted.
    int count;
};

class AcceptedReply : public NewsFixture
{
};

TEST_F (AcceptedReply, IsCachedWithCrLfAndParsed)
{
    const std::string mixedEnds = "<bxnews version=\"2\" kind=\"update\">\n a\r\n b\r c\n\n</bxnews>";
    // The NUL is added as a one-character string, since a NUL inside a literal would end it there.
    // The word "error" behind it would refuse the reply if the text were searched past the NUL.
    const std::string withNul = document ("1.4", "update") + std::string (1, '\0') + "more text with an error";
    // 204 characters long; the title is expected to show the first 32, which are "1.4." and 28
    // sevens.
    const std::string longVersion = "1.4." + std::string (200, '7');

    // The expected results take 1.3.0 as the current version: 1.3.0 and 1.2.9 list nothing, while
    // 1.3.1 and 1.10.0 give a notice. Replies without a usable document still reach the cache, so
    // being cached does not depend on being parsed.
    const AcceptedCase cases[] = {
        {"newer with the badge word", document ("1.4.0", "update"), withCrLf (document ("1.4.0", "update")), noticeTitle ("1.4.0"), 1},
        {"badge word inside the kind", document ("1.3.1", "minor-update"), withCrLf (document ("1.3.1", "minor-update")), noticeTitle ("1.3.1"), 1},
        {"newer without the badge word", document ("1.10.0", "news"), withCrLf (document ("1.10.0", "news")), noticeTitle ("1.10.0"), 0},
        {"badge word in other letter case", document ("1.4", "Update"), withCrLf (document ("1.4", "Update")), noticeTitle ("1.4"), 0},
        {"newer without a kind", "<bxnews version=\"1.4\"/>", "<bxnews version=\"1.4\"/>", noticeTitle ("1.4"), 0},
        {"equal version", document ("1.3.0", "update"), withCrLf (document ("1.3.0", "update")), "", 0},
        {"older version", document ("1.2.9", "update"), withCrLf (document ("1.2.9", "update")), "", 0},
        {"no version", "<bxnews kind=\"update\"/>", "<bxnews kind=\"update\"/>", "", 0},
        {"LF, CR LF and lone CR", mixedEnds, "<bxnews version=\"2\" kind=\"update\">\r\n a\r\n b\r c\r\n\r\n</bxnews>", noticeTitle ("2"), 1},
        {"already CR LF", withCrLf (document ("1.4", "update")), withCrLf (document ("1.4", "update")), noticeTitle ("1.4"), 1},
        {"text ends at a NUL", withNul, withCrLf (document ("1.4", "update")), noticeTitle ("1.4"), 1},
        {"root tag in other letter case", "<BXNews version=\"1.4\" kind=\"update\"/>", "<BXNews version=\"1.4\" kind=\"update\"/>", noticeTitle ("1.4"), 1},
        {"children and text ignored", "<bxnews version=\"1.4\" kind=\"update\"><bxnews version=\"9\"/>x</bxnews>", "<bxnews version=\"1.4\" kind=\"update\"><bxnews version=\"9\"/>x</bxnews>", noticeTitle ("1.4"), 1},
        {"wrong root tag", "<news version=\"1.4\" kind=\"update\"/>", "<news version=\"1.4\" kind=\"update\"/>", "", 0},
        {"not XML", "version 1.4 is out\n", "version 1.4 is out\r\n", "", 0},
        {"entity declarations refused", "<!DOCTYPE bxnews [<!ENTITY v \"1.4\">]><bxnews version=\"&v;\" kind=\"update\"/>", "<!DOCTYPE bxnews [<!ENTITY v \"1.4\">]><bxnews version=\"&v;\" kind=\"update\"/>", "", 0},
        {"long version shown cut", "<bxnews version=\"" + longVersion + "\" kind=\"update\"/>", "<bxnews version=\"" + longVersion + "\" kind=\"update\"/>", noticeTitle (longVersion.substr (0, 32)), 1},
        {"empty reply", "", "", "", 0},
        {"byte order mark dropped", "\xef\xbb\xbf<bxnews version=\"1.4\" kind=\"update\"/>", "<bxnews version=\"1.4\" kind=\"update\"/>", noticeTitle ("1.4"), 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without this the start-up check would parse the previous case's cache, and its count of
        // new items would carry over into this case.
        cacheFile().deleteFile();
        serve (c.body);

        // A new worker is needed for each case, because an instance sends only one request however
        // often it is checked.
        auto worker = makeWorker();
        checkAndWait (*worker);

        EXPECT_EQ (bytesOf (cacheFile()), c.cached);
        EXPECT_EQ (titles (*worker), c.titles);
        EXPECT_EQ (worker->getNumNotifications(), c.titles.empty() ? 0 : 1);
        EXPECT_EQ (worker->getNewCount(), c.count);
    }
}

TEST_F (AcceptedReply, TheNoticeLinksToTheAccountPage)
{
    serve (document ("1.4.0", "update"));
    auto worker = makeWorker();
    checkAndWait (*worker);

    const auto list = worker->getNotifications();
    // Stops the test here if the list is empty, since the lines below index its first entry.
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0].title, "New Version Available: v.1.4.0");
    EXPECT_EQ (list[0].text, "Log in to your account to download the new version.");
    EXPECT_EQ (list[0].link, juce::String (identity::vendorUrl) + "/account/?source=pni");
    EXPECT_EQ (list[0].kind, "update");
}

TEST_F (AcceptedReply, TheRequestIsOnePostOfTheDocumentWithAnEmptyFormBody)
{
    serve (document ("1.4.0", "update"));
    auto worker = makeWorker();
    checkAndWait (*worker);

    const auto requests = server->requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].path, "/news/Halcyra.bxn");
    EXPECT_EQ (requests[0].body, "");
    // The search ignores letter case, as HTTP header names do, and gives -1 when the text is
    // absent.
    EXPECT_NE (juce::String (requests[0].headers).indexOfIgnoreCase ("Content-Type: application/x-www-form-urlencoded"), -1);
}

TEST_F (AcceptedReply, ARedirectionIsFollowed)
{
    Reply moved;
    // The first path answers with a 302 and no document, so the cache can hold the 1.4 text only
    // if the worker went on to the second path.
    moved.status = 302;
    moved.extraHeaders = "Location: /elsewhere/Halcyra.bxn\r\n";
    server->setReplyFor ("/news/Halcyra.bxn", moved);

    Reply document14;
    document14.body = document ("1.4", "update");
    server->setReplyFor ("/elsewhere/Halcyra.bxn", document14);

    auto worker = makeWorker();
    checkAndWait (*worker);

    EXPECT_EQ (bytesOf (cacheFile()), withCrLf (document14.body));
    EXPECT_EQ (titles (*worker), noticeTitle ("1.4"));
}

// Replies the worker refuses: the cache and the list stay as the start-up
// check left them.
struct RefusedCase
{
    const char* name;
    Reply reply;
};

Reply answer (int status, const std::string& body, LoopbackServer::Behaviour behaviour = LoopbackServer::Behaviour::answer)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.behaviour = behaviour;
    return reply;
}

class RefusedReply : public NewsFixture
{
};

TEST_F (RefusedReply, LeavesTheCacheAndTheListAlone)
{
    // Version 1.9 is newer than the cached 1.3.5, so a reply that slipped through would show up in
    // the title as well as in the cache.
    const auto newer = document ("1.9", "update");
    // Well-formed and sent with status 200, with 300 * 1024 = 307200 spaces inside the root tag,
    // so its size is the only ground for refusal.
    const auto oversized = "<bxnews version=\"1.9\" kind=\"update\">" + std::string (300 * 1024, ' ') + "</bxnews>";

    const RefusedCase cases[] = {
        {"error in capitals", answer (200, "<bxnews version=\"1.9\" kind=\"update\"/>\nERROR")},
        {"error in mixed case", answer (200, "<html>Internal ErRoR</html>")},
        {"error inside a longer word", answer (200, "<bxnews version=\"1.9\" kind=\"terrors\"/>")},
        {"error in lower case", answer (200, "error")},
        {"404 page", answer (404, newer)},
        {"503 page", answer (503, newer)},
        {"204 reply", answer (204, "")},
        {"larger than the cap", answer (200, oversized)},
        {"malformed UTF-8", answer (200, "<bxnews version=\"1.9\" kind=\"\xff\xfe\"/>")},
        {"connection closed mid-body", answer (200, newer, LoopbackServer::Behaviour::closeInBody)},
    };

    // Newer than 1.3.0 and of kind "update", so the start-up check lists one notice and counts it
    // before the fetch is refused.
    const auto earlier = withCrLf (document ("1.3.5", "update"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Written again for each case at an age of one hour, which is fresh enough to be parsed
        // and keeps one case from affecting the next.
        writeCache (earlier, 1.0);
        server->setReply (c.reply);

        auto worker = makeWorker();
        checkAndWait (*worker);

        EXPECT_EQ (bytesOf (cacheFile()), earlier);
        EXPECT_EQ (titles (*worker), noticeTitle ("1.3.5"));
        EXPECT_EQ (worker->getNewCount(), 1);
    }

    // One request per case in total: the refusals come from replies that were really fetched, and
    // a failure such as 503 is not tried again.
    EXPECT_EQ (server->requests().size(), std::size (cases));
}

// With no cache to begin with and nobody listening, the check still leaves an empty cache file
// behind, which parses to no notices.
TEST_F (RefusedReply, NoListenerLeavesTheNewEmptyCache)
{
    verdel::PluginNotifications worker ("Halcyra", unreachableBaseUrl());
    checkAndWait (worker);

    ASSERT_TRUE (cacheFile().existsAsFile());
    EXPECT_EQ (cacheFile().getSize(), 0);
    EXPECT_EQ (worker.getNumNotifications(), 0);
    EXPECT_EQ (worker.getNewCount(), 0);
}

TEST_F (RefusedReply, AStaleCacheIsNotShownWhenTheFetchFails)
{
    // At 37 hours the cache is past the 36-hour limit, so its newer version must not be listed
    // even though nothing replaces it.
    writeCache (withCrLf (document ("1.4", "update")), 37.0);

    verdel::PluginNotifications worker ("Halcyra", unreachableBaseUrl());
    checkAndWait (worker);

    EXPECT_EQ (worker.getNumNotifications(), 0);
    EXPECT_EQ (worker.getNewCount(), 0);
}
} // namespace
