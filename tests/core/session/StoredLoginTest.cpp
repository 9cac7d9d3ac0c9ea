/*
 * Tests a session's automatic login: text from the server that matches a name or password prompt
 * is answered with the stored character name or the keyring's password. LoginFixture joins a
 * session to a hand-driven socket, a fake keyring and an observer that gathers the shown text. A
 * test feeds bytes with Arrive, lets the pending keyring request finish with Answer, and compares
 * what was sent and shown. Several tests turn on the order of those two calls, because a password
 * can come after its prompt. The last two cover how passwords are filed in the keyring and what
 * the session file holds.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/session/Session.h"
#include "core/session/SessionFileBinding.h"
#include "support/FakeSecretStore.h"
#include "support/ManualSocket.h"

namespace kestrune {
namespace {

using test::FakeSecretStore;

// Records what the session sends, telnet answers (IAC ...) left aside.
class SendingSocket : public test::ManualSocket {
public:
    // One entry for each write, so a comparison with this list checks the order and the number of
    // sends as well as their bytes.
    std::vector<std::string> sent;

    void SendData(std::string_view bytes) override {
        // The first byte decides for the whole write. A login line with 0xff further in, such as
        // the encoded password in the encoding test, is therefore still recorded.
        if (!bytes.starts_with('\xff')) {
            sent.emplace_back(bytes);
        }
    }
};

class ShownText : public SessionObserver {
public:
    std::string text;
    void TerminalWritten(std::string_view plain) override { text += plain; }
};

// Member order matters. Destruction runs backwards, so store outlives the session that points to
// it, while shown dies before the session and has to be detached in the destructor.
struct LoginFixture {
    FakeSecretStore store;
    // Borrowed from the session, which owns the socket; it must not be used once session is gone.
    SendingSocket* socket;
    std::unique_ptr<Session> session;
    ShownText shown;

    explicit LoginFixture(std::string name = "Bob") {
        auto owned = std::make_unique<SendingSocket>();
        socket = owned.get();
        session = std::make_unique<Session>(std::move(owned));
        session->SetObserver(&shown);
        session->SetSessionName("Castle");
        session->Host = "mud.example.org";
        session->Port = 4000;
        session->Login().SetName(std::move(name));
        session->SetSecretStore(&store);
        // The key comes from SecretSession(), which is built from session name, host and port, so
        // those are set first. The user part is fixed to Bob: a fixture made with another name
        // finds no password until the test files one.
        store.secrets[{session->SecretSession(), "Bob"}] = "s3cret";
    }
    ~LoginFixture() { session->SetObserver(nullptr); }
    void Connect() {
        session->Connect();
        socket->Accept();
    }
};

// IAC GA, the go-ahead a server may put after a prompt, and IAC WILL ECHO, which servers commonly
// send before asking for a password.
const std::string kGa = "\xff\xf9";
const std::string kWillEcho = "\xff\xfb\x01";

// Each chunk is handed over in one Arrive call, so the chunk borders stand for the borders between
// network reads.
struct PromptCase {
    const char* what;
    std::vector<std::string> chunks;
    std::vector<std::string> sent;
};

TEST(StoredLogin, NameAndPasswordGoOutAtTheirPromptsOnceEach) {
    const std::vector<std::string> both = {"Bob\r\n", "s3cret\r\n"};
    // The refusal case shows the once-only rule: its four chunks ask for the name twice and the
    // password twice, yet two lines go out. A repeated prompt is left to the player, so a wrong
    // password is not sent again and again.
    const PromptCase cases[] = {
        {"open line, then a GA prompt",
         {"Welcome.\r\nBy what name do you wish to be known? ", kWillEcho + "Password: " + kGa},
         both},
        {"a prompt split over two reads", {"What is your na", "me? "}, {"Bob\r\n"}},
        {"a prompt on a line of its own", {"Name:\r\n"}, {"Bob\r\n"}},
        {"Login: ended by GA", {"Login: " + kGa}, {"Bob\r\n"}},
        {"letter case ignored", {"WHAT IS YOUR NAME?"}, {"Bob\r\n"}},
        {"Username", {"\r\nUsername: "}, {"Bob\r\n"}},
        {"asked again after a refusal",
         {"Name: ", "\r\nName: ", "\r\nPassword: ", "\r\nWrong password.\r\nPassword: "},
         both},
        {"name and password prompts in one read", {"Name:\r\nPassword:\r\n"}, both},
        {"a password asked without a name", {"Password: "}, {"s3cret\r\n"}},
        {"ordinary text is no prompt",
         {"The name of this realm is Rot.\r\nUse a password: it keeps you safe.\r\n"},
         {}},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.what);
        LoginFixture f;
        f.Connect();
        // The password is in hand before the first prompt comes; the opposite order has its own
        // test below.
        f.store.Answer();
        for (const std::string& chunk : c.chunks) {
            f.socket->Arrive(chunk);
        }
        EXPECT_EQ(f.socket->sent, c.sent);
        // Neither is echoed nor shown in any other way.
        EXPECT_EQ(f.shown.text.find("Bob"), std::string::npos);
        EXPECT_EQ(f.shown.text.find("s3cret"), std::string::npos);
    }
}

// The login leaves in the session's encoding with IAC doubled, as typed text does; a character the
// encoding lacks stops it without being named, since it may be the password's.
TEST(StoredLogin, TheLoginLeavesInTheSessionsEncoding) {
    LoginFixture f("J\u00f6rg");
    // U+00FF is the single byte 0xff in windows-1252, which is also telnet's IAC, so it must leave
    // as 0xff 0xff. U+00E9 becomes 0xe9 and stays single.
    f.store.secrets[{f.session->SecretSession(), "J\u00f6rg"}] = "p\u00ffs\u00e9";
    f.session->Encoding = text::Encoding::Windows1252;
    f.Connect();
    f.store.Answer();
    f.socket->Arrive("Name: ");
    f.socket->Arrive("\r\nPassword: ");
    EXPECT_EQ(f.socket->sent, (std::vector<std::string>{"J\xf6rg\r\n", "p\xff\xffs\xe9\r\n"}));

    LoginFixture refused;
    // U+2603 has no place in windows-1252. The whole line is held back, since a password with a
    // substitute character would be a wrong login attempt.
    refused.store.secrets[{refused.session->SecretSession(), "Bob"}] = "snow\u2603";
    refused.session->Encoding = text::Encoding::Windows1252;
    refused.Connect();
    refused.store.Answer();
    refused.socket->Arrive("Password: ");
    EXPECT_TRUE(refused.socket->sent.empty());
    EXPECT_NE(refused.shown.text.find("#The stored login cannot be sent in windows-1252; nothing "
                                      "was sent."),
              std::string::npos);
    EXPECT_EQ(refused.shown.text.find("\u2603"), std::string::npos);
}

TEST(StoredLogin, APasswordTheKeyringGivesLateAnswersThePromptSeenBefore) {
    LoginFixture f;
    f.Connect();
    // The name needs no keyring and goes out at once; the password prompt is remembered until
    // Answer delivers the secret.
    f.socket->Arrive("Name: ");
    f.socket->Arrive("\r\nPassword: ");
    EXPECT_EQ(f.socket->sent, std::vector<std::string>{"Bob\r\n"});
    f.store.Answer();
    EXPECT_EQ(f.socket->sent, (std::vector<std::string>{"Bob\r\n", "s3cret\r\n"}));

    // A keyring that answers after the connection closed sends nothing.
    LoginFixture late;
    late.Connect();
    late.socket->Arrive("Password: ");
    // The remembered prompt belongs to the connection that showed it. Closing drops it, so the
    // later answer finds nothing to reply to.
    late.socket->PeerCloses();
    late.store.Answer();
    EXPECT_TRUE(late.socket->sent.empty());
}

TEST(StoredLogin, EachConnectionLogsInAgainWithoutAskingTheKeyringTwice) {
    LoginFixture f;
    for (int connection = 0; connection < 2; ++connection) {
        SCOPED_TRACE(connection);
        // The same socket object serves both rounds, so the lines of the first connection are
        // cleared before the second is judged.
        f.socket->sent.clear();
        f.Connect();
        f.store.Answer();
        f.socket->Arrive("Name: ");
        f.socket->Arrive("\r\nPassword: ");
        EXPECT_EQ(f.socket->sent, (std::vector<std::string>{"Bob\r\n", "s3cret\r\n"}));
        f.socket->PeerCloses();
    }
    // A single read covers both connections: the session keeps the password after the first, and
    // the second Answer has nothing to deliver. The text after "read" is the SecretSession() key,
    // then the user.
    EXPECT_EQ(f.store.requests,
              std::vector<std::string>{"read Castle (mud.example.org port 4000) / Bob"});
}

TEST(StoredLogin, WithoutANameOrAKeyringOnlyWhatIsKnownIsSent) {
    // Without a name there is no user to look up, so the keyring is not asked and the password
    // prompt goes unanswered too.
    LoginFixture noName("");
    noName.Connect();
    noName.store.Answer();
    noName.socket->Arrive("Name: \r\nPassword: ");
    EXPECT_TRUE(noName.socket->sent.empty());
    EXPECT_TRUE(noName.store.requests.empty());

    LoginFixture noKeyring;
    // An absent keyring is a normal state: the name is still sent and no status line mentions it.
    // A keyring that is there but fails, as below, is reported.
    noKeyring.store.available = false;
    noKeyring.Connect();
    noKeyring.store.Answer();
    noKeyring.socket->Arrive("Name: \r\nPassword: ");
    EXPECT_EQ(noKeyring.socket->sent, std::vector<std::string>{"Bob\r\n"});
    EXPECT_EQ(noKeyring.shown.text.find("keyring"), std::string::npos);

    LoginFixture failing;
    failing.store.failure = "the collection is locked";
    failing.Connect();
    failing.store.Answer();
    failing.socket->Arrive("Password: ");
    EXPECT_TRUE(failing.socket->sent.empty());
    EXPECT_NE(failing.shown.text.find(
                  "#The password could not be read from the keyring: the collection is locked."),
              std::string::npos);
}

TEST(StoredLogin, PromptPatternsCanBeReplacedAndABrokenOneIsNamedOnce) {
    LoginFixture f;
    // The new pattern replaces the default instead of adding to it, so "Name:" no longer counts.
    // Letter case is still ignored: "^who" matches "Who".
    f.session->Login().SetNamePrompt("^who goes there");
    f.Connect();
    f.store.Answer();
    f.socket->Arrive("Name: \r\n");
    EXPECT_TRUE(f.socket->sent.empty());
    f.socket->Arrive("Who goes there? ");
    EXPECT_EQ(f.socket->sent, std::vector<std::string>{"Bob\r\n"});

    LoginFixture broken;
    // The open parenthesis makes the pattern invalid. That disables the name alone; the password
    // prompt keeps its own pattern and is answered.
    broken.session->Login().SetNamePrompt("(name");
    broken.Connect();
    broken.store.Answer();
    broken.socket->Arrive("Name: \r\n");
    broken.socket->Arrive("Name: \r\nPassword: ");
    EXPECT_EQ(broken.socket->sent, std::vector<std::string>{"s3cret\r\n"});
    const std::string said = "#The name prompt pattern cannot be used (";
    const std::size_t first = broken.shown.text.find(said);
    ASSERT_NE(first, std::string::npos) << broken.shown.text;
    // Searching from first + 1 finds a second message if there is one; "Name:" came twice, so a
    // report on each line would show here.
    EXPECT_EQ(broken.shown.text.find(said, first + 1), std::string::npos);
    EXPECT_NE(broken.shown.text.find("the name is not sent."), std::string::npos);
}

TEST(StoredLogin, APasswordIsFiledUnderItsSessionAndMovesWithIt) {
    FakeSecretStore store;
    Session castle;
    Session keep;
    // Both sessions share store, host and user, which leaves the session name as the part that
    // keeps their keys apart. Port is not set, hence the default 23 in the keys.
    for (Session* s : {&castle, &keep}) {
        s->SetSecretStore(&store);
        s->Host = "mud.example.org";
        s->Login().SetName("Bob");
    }
    castle.SetSessionName("Castle");
    keep.SetSessionName("Keep");
    castle.StoreLoginPassword("one");
    keep.StoreLoginPassword("two");
    store.Answer();
    // Counted before the lookups below, because operator[] would add an entry for a missing key.
    EXPECT_EQ(store.secrets.size(), 2u);
    EXPECT_EQ((store.secrets[{"Castle (mud.example.org port 23)", "Bob"}]), "one");
    EXPECT_EQ((store.secrets[{"Keep (mud.example.org port 23)", "Bob"}]), "two");

    // A new character name files the password anew and takes the old entry away; an empty
    // password deletes it.
    const std::string before = castle.SecretSession();
    castle.Login().SetName("Ann");
    // The name has already changed, so the old key and old user are passed in; without them the
    // session could not tell which entry to remove.
    castle.StoreLoginPassword("three", before, "Bob");
    store.Answer();
    EXPECT_EQ(store.secrets.count({before, "Bob"}), 0u);
    EXPECT_EQ((store.secrets[{before, "Ann"}]), "three");
    keep.StoreLoginPassword("");
    store.Answer();
    EXPECT_EQ(store.secrets.count({"Keep (mud.example.org port 23)", "Bob"}), 0u);
    for (const std::string& request : store.requests) {
        EXPECT_EQ(request.find("one"), std::string::npos);
    }

    // A keyring that refuses says so in a status line, without the password.
    ShownText shown;
    castle.SetObserver(&shown);
    store.failure = "access denied";
    castle.StoreLoginPassword("four");
    store.Answer();
    // shown is declared after castle and destroyed before it, so it must be detached.
    castle.SetObserver(nullptr);
    EXPECT_NE(shown.text.find("#The password could not be stored in the keyring: access denied."),
              std::string::npos);
    EXPECT_EQ(shown.text.find("four"), std::string::npos);
}

TEST(StoredLogin, TheFileHoldsTheNameAndChangedPatternsButNeverThePassword) {
    // The process id keeps test runs that go on at the same time from writing to one file.
    const std::string file = "/tmp/kestrune-session-" + std::to_string(::getpid()) + "-login.xml";
    auto text = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    FakeSecretStore store;
    Session plain;
    plain.SetSessionName("Castle");
    ASSERT_TRUE(SaveSessionFile(file, plain));
    // Defaults are left out: with no login name and unchanged patterns the element carries neither
    // login nor prompt attributes.
    EXPECT_NE(text().find("<Connection name=\"Castle\" host=\"\" port=\"23\"/>"),
              std::string::npos);

    Session saved;
    saved.SetSessionName("Castle");
    saved.SetSecretStore(&store);
    saved.Login().SetName("Bob");
    saved.Login().SetPasswordPrompt("^secret word:");
    saved.StoreLoginPassword("s3cret");
    ASSERT_TRUE(SaveSessionFile(file, saved));
    EXPECT_NE(text().find("<Connection name=\"Castle\" host=\"\" port=\"23\" login=\"Bob\" "
                          "passwordprompt=\"^secret word:\"/>"),
              std::string::npos)
        << text();
    EXPECT_EQ(text().find("s3cret"), std::string::npos);

    Session loaded;
    ASSERT_TRUE(LoadSessionFile(file, loaded));
    EXPECT_EQ(loaded.Login().Name(), "Bob");
    // The name pattern was not written because it was unchanged, so loading leaves the default in
    // place.
    EXPECT_EQ(loaded.Login().NamePrompt(), StoredLogin::kDefaultNamePrompt);
    EXPECT_EQ(loaded.Login().PasswordPrompt(), "^secret word:");
    std::remove(file.c_str());
}

}  // namespace
}  // namespace kestrune
