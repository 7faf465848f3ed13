#include "model/database_url.hpp"

#include <gtest/gtest.h>

#include "model/errors.hpp"

using namespace tavrel::model;

TEST(DatabaseUrl, FileUrlsSelectSqlite) {
  auto target = parse_database_url("file:./data/tavrel.db");
  EXPECT_EQ(target.dialect, Dialect::Sqlite);
  EXPECT_EQ(target.sqlite_path, "./data/tavrel.db");
  EXPECT_EQ(parse_database_url("file:///var/lib/tavrel/db.sqlite").sqlite_path, "/var/lib/tavrel/db.sqlite");
  EXPECT_EQ(parse_database_url("file:dev.db?connection_limit=1").sqlite_path, "dev.db");
  EXPECT_EQ(parse_database_url("file:it's here.db").connect_string, R"(db="it's here.db" timeout=10)");
}

TEST(DatabaseUrl, ServerUrlsArePercentDecodedAndQuoted) {
  auto pg = parse_database_url(
      "postgresql://app%20user:p%40ss%27w%5Cd@db.example:5433/tav%2Frel_db?sslmode=require");
  EXPECT_EQ(pg.dialect, Dialect::Postgres);
  EXPECT_EQ(pg.connect_string,
            R"(host='db.example' port='5433' dbname='tav/rel_db' user='app user' password='p@ss\'w\\d' )"
            R"(client_encoding='UTF8' options='-c client_min_messages=warning' sslmode='require')");
  EXPECT_EQ(pg.display.find("p%40ss"), std::string::npos) << "password must be masked: " << pg.display;

  auto my = parse_database_url("mariadb://root:secret@127.0.0.1:3307/tavrel");
  EXPECT_EQ(my.dialect, Dialect::MySql);
  EXPECT_EQ(my.connect_string,
            "host='127.0.0.1' port='3307' db='tavrel' user='root' password='secret' charset='utf8mb4'");
  EXPECT_EQ(parse_database_url("mysql://u@[::1]/d").connect_string,
            "host='::1' db='d' user='u' charset='utf8mb4'");
  EXPECT_EQ(parse_database_url("postgres://u:pw@localhost/d").dialect, Dialect::Postgres);
}

TEST(DatabaseUrl, RejectsWhatItCannotUseWithoutEchoingThePassword) {
  for (const char* url : {"", "sqlite:foo.db", "file:", "file:a\"b.db", "postgresql://u:topsecret@host/",
                          "mysql://u:topsecret@h/a/b", "postgresql://u:topsecret@host/db?options=-c%20x",
                          "http://u:topsecret@h/db"}) {
    try {
      parse_database_url(url);
      ADD_FAILURE() << "accepted " << url;
    } catch (const StoreError& e) {
      EXPECT_EQ(std::string(e.what()).find("topsecret"), std::string::npos) << e.what();
    }
  }
}
