-- Fenestrix database: the eight tables every workstation shares, and the search table the server
-- keeps for the stock query (at the end).
-- Text is utf8mb4; timestamps are stored as the text "YYYY-MM-DD hh:mm:ss:mmm", which sorts as text.
-- Integer code columns accept quoted decimal text ('1') and give back integers.
--
-- The file runs on MariaDB 10.3 and later and on MySQL 8.0 and later, and only uses what both accept:
-- TEXT columns have no default (MySQL takes a literal default for TEXT only from 8.0.13 on, written
-- as an expression), so every INSERT names each TEXT column; indexes are declared inside CREATE TABLE;
-- a trigger is dropped and made again instead of "CREATE TRIGGER IF NOT EXISTS" (MySQL 8.0.29 on), and
-- an index added later is made only when information_schema lacks it (MySQL has no
-- "CREATE INDEX IF NOT EXISTS").

CREATE TABLE IF NOT EXISTS House_TblAccount (
  cNo       INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cAccId    VARCHAR(64)  NOT NULL,
  cPwd      VARCHAR(255) NOT NULL DEFAULT '',
  cName     VARCHAR(64)  NOT NULL DEFAULT '',
  c2ndPwd   VARCHAR(255) NOT NULL DEFAULT '',
  cDateReg  VARCHAR(32)  NOT NULL DEFAULT '',
  cLev      INT NOT NULL DEFAULT 0,   -- a new account waits for an administrator
  cStatus   INT NOT NULL DEFAULT 1,
  UNIQUE KEY uq_account_id (cAccId)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS House_TblOrderId (
  cNo           INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cOrderId      VARCHAR(191) NOT NULL,
  cProjectName  TEXT NOT NULL,
  cProductName  TEXT NOT NULL,
  cManufactor   TEXT NOT NULL,
  cDateReg      VARCHAR(191) NOT NULL DEFAULT '',
  cStatus       TEXT NOT NULL,
  cOrderStatus  INT NOT NULL DEFAULT 0,
  cClass        INT NOT NULL DEFAULT 0,
  cContacts     TEXT NOT NULL,
  cAddress      TEXT NOT NULL,
  cColor        TEXT NOT NULL,
  cHandle       TEXT NOT NULL,
  cMakePeople   TEXT NOT NULL,
  cNew          INT NOT NULL DEFAULT 0,
  cNewRole      VARCHAR(64) NOT NULL DEFAULT '',
  cNewDate      VARCHAR(32) NOT NULL DEFAULT '',
  cInputPeople  VARCHAR(64) NOT NULL DEFAULT '',
  cDateStrat    VARCHAR(32) NOT NULL DEFAULT '',
  cText         TEXT NOT NULL,
  cDeleteStatus INT NOT NULL DEFAULT 0,
  cDelRole      VARCHAR(64) NOT NULL DEFAULT '',
  cDelDate      VARCHAR(64) NOT NULL DEFAULT '',
  UNIQUE KEY uq_order_id (cOrderId),
  KEY ix_order_delete (cDeleteStatus),
  KEY ix_order_new (cNew, cDeleteStatus),
  KEY ix_order_date (cDateReg, cDateStrat)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS House_TblOrderInfo (
  cNo         INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cOrderId    VARCHAR(191) NOT NULL,
  cItemId     TEXT NOT NULL,
  cItemName   TEXT NOT NULL,
  cThickness  DOUBLE NOT NULL DEFAULT 0,
  cSize       DOUBLE NOT NULL DEFAULT 0,
  cItemNum    BIGINT NOT NULL DEFAULT 0,
  cAttachNum  BIGINT NOT NULL DEFAULT 0,
  cWeight     DOUBLE NOT NULL DEFAULT 0,
  cToNum      BIGINT NOT NULL DEFAULT 0,
  cText       TEXT NOT NULL,
  KEY ix_line_order (cOrderId, cNo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS House_TblEditOrderHistory (
  cNo        INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cOrderId   VARCHAR(191) NOT NULL,
  cDateEdit  VARCHAR(32) NOT NULL DEFAULT '',
  cEditRole  VARCHAR(64) NOT NULL DEFAULT '',
  cEditText  MEDIUMTEXT NOT NULL,
  KEY ix_edit_order (cOrderId),
  KEY ix_edit_date (cDateEdit)  -- the reports' change list, newest first and by date range
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS House_TblDeleteHistory (
  cNo           INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cOrderId      VARCHAR(191) NOT NULL,
  cProjectName  TEXT NOT NULL,
  cProductName  TEXT NOT NULL,
  cManufactor   TEXT NOT NULL,
  cMakePeople   TEXT NOT NULL,
  cDateMake     VARCHAR(191) NOT NULL DEFAULT '',
  cOrderStatus  INT NOT NULL DEFAULT 0,
  cClass        INT NOT NULL DEFAULT 0,
  cOrderText    TEXT NOT NULL,
  cDeleteDate   VARCHAR(32) NOT NULL DEFAULT '',
  cDelRole      VARCHAR(64) NOT NULL DEFAULT '',
  cDelText      TEXT NOT NULL,
  KEY ix_delete_date (cDeleteDate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS House_TblGetItemOrderId (
  cNo           INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cOrderId      VARCHAR(191) NOT NULL,
  cProjectName  VARCHAR(191) NOT NULL DEFAULT '',
  cClassName    VARCHAR(191) NOT NULL DEFAULT '',
  cClass        INT NOT NULL DEFAULT 0,
  cPersonRole   VARCHAR(191) NOT NULL DEFAULT '',
  cMakeRole     VARCHAR(191) NOT NULL DEFAULT '',
  cDateReg      VARCHAR(191) NOT NULL DEFAULT '',
  cMakeDate     VARCHAR(32) NOT NULL DEFAULT '',
  cStatus       INT NOT NULL DEFAULT 0,
  cText         TEXT NOT NULL,
  UNIQUE KEY uq_requisition_id (cOrderId),
  KEY ix_requisition_team (cProjectName, cClassName),
  KEY ix_requisition_date (cDateReg)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS House_TblGetItemOrderInfo (
  cNo        INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cOrderId   VARCHAR(191) NOT NULL,
  cItemName  TEXT NOT NULL,
  cItemId    TEXT NOT NULL,
  cSize      DOUBLE NOT NULL DEFAULT 0,
  cWorkAddr  INT NOT NULL DEFAULT 0,
  cItemNum   BIGINT NOT NULL DEFAULT 0,
  c1st       BIGINT NOT NULL DEFAULT 0,
  c2nd       BIGINT NOT NULL DEFAULT 0,
  c3rd       BIGINT NOT NULL DEFAULT 0,
  c4th       BIGINT NOT NULL DEFAULT 0,
  c5th       BIGINT NOT NULL DEFAULT 0,
  c6th       BIGINT NOT NULL DEFAULT 0,
  cDateReg   VARCHAR(32) NOT NULL DEFAULT '',
  cText      TEXT NOT NULL,
  KEY ix_requisition_line (cOrderId, cDateReg)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS House_TblMessageBoard (
  cNo           INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cName         VARCHAR(64) NOT NULL DEFAULT '',
  cDateReg      VARCHAR(32) NOT NULL DEFAULT '',
  cMessageText  TEXT NOT NULL,
  KEY ix_message_date (cDateReg)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The stock query's search text: each order line's eight searched columns concatenated exactly as
-- the query's CONCAT (cOrderId,cItemId,cItemName,cThickness,cSize,cItemNum,cText,cAttachNum) gives
-- them, kept by the server on every insert, change and delete of a line, so that the query scans
-- this narrow table instead of concatenating every line. NULL where the CONCAT is NULL.
CREATE TABLE IF NOT EXISTS House_TblOrderInfoSearch (
  cNo          INT NOT NULL PRIMARY KEY,
  cSearchText  TEXT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

DROP TRIGGER IF EXISTS trg_line_search_insert;
CREATE TRIGGER trg_line_search_insert AFTER INSERT ON House_TblOrderInfo FOR EACH ROW
  INSERT INTO House_TblOrderInfoSearch (cNo, cSearchText) VALUES (NEW.cNo, CONCAT(NEW.cOrderId, NEW.cItemId,
    NEW.cItemName, NEW.cThickness, NEW.cSize, NEW.cItemNum, NEW.cText, NEW.cAttachNum));

DROP TRIGGER IF EXISTS trg_line_search_update;
CREATE TRIGGER trg_line_search_update AFTER UPDATE ON House_TblOrderInfo FOR EACH ROW
  REPLACE INTO House_TblOrderInfoSearch (cNo, cSearchText) VALUES (NEW.cNo, CONCAT(NEW.cOrderId, NEW.cItemId,
    NEW.cItemName, NEW.cThickness, NEW.cSize, NEW.cItemNum, NEW.cText, NEW.cAttachNum));

DROP TRIGGER IF EXISTS trg_line_search_delete;
CREATE TRIGGER trg_line_search_delete AFTER DELETE ON House_TblOrderInfo FOR EACH ROW
  DELETE FROM House_TblOrderInfoSearch WHERE cNo = OLD.cNo;

-- Lines stored before the search table existed.
INSERT IGNORE INTO House_TblOrderInfoSearch (cNo, cSearchText)
  SELECT cNo, CONCAT(cOrderId, cItemId, cItemName, cThickness, cSize, cItemNum, cText, cAttachNum)
  FROM House_TblOrderInfo;

-- What each order's lines still wait for, kept by the server on every insert, change and delete of
-- a line (whichever workstation or program runs it), so that the reports count per order instead
-- of reading every line: the sum of 合计数量 − 已到数量 over the lines where it is above 0, how many
-- lines those are, and how many lines arrived above 合计数量. Keyed like the lines' cOrderId (its
-- collation matches the join with House_TblOrderId). The order's own state and deletion stay on
-- House_TblOrderId; the reports join them.
CREATE TABLE IF NOT EXISTS House_TblOrderOpen (
  cOrderId    VARCHAR(191) NOT NULL PRIMARY KEY,
  cOpenNum    BIGINT NOT NULL DEFAULT 0,
  cOpenLines  INT NOT NULL DEFAULT 0,
  cOverLines  INT NOT NULL DEFAULT 0,
  KEY ix_over_lines (cOverLines)  -- the over-arrived list starts from the few orders with such lines
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

DROP TRIGGER IF EXISTS trg_line_open_insert;
CREATE TRIGGER trg_line_open_insert AFTER INSERT ON House_TblOrderInfo FOR EACH ROW
  INSERT INTO House_TblOrderOpen (cOrderId, cOpenNum, cOpenLines, cOverLines) VALUES (NEW.cOrderId,
    GREATEST(NEW.cItemNum + NEW.cAttachNum - NEW.cToNum, 0), NEW.cItemNum + NEW.cAttachNum > NEW.cToNum,
    NEW.cToNum > NEW.cItemNum + NEW.cAttachNum)
  ON DUPLICATE KEY UPDATE cOpenNum = cOpenNum + VALUES(cOpenNum), cOpenLines = cOpenLines + VALUES(cOpenLines),
    cOverLines = cOverLines + VALUES(cOverLines);

-- A changed line leaves its old order's sums and joins its new one's (the same row when the order
-- number stays, which the two rows below then change one after the other).
DROP TRIGGER IF EXISTS trg_line_open_update;
CREATE TRIGGER trg_line_open_update AFTER UPDATE ON House_TblOrderInfo FOR EACH ROW
  INSERT INTO House_TblOrderOpen (cOrderId, cOpenNum, cOpenLines, cOverLines) VALUES
    (OLD.cOrderId, -GREATEST(OLD.cItemNum + OLD.cAttachNum - OLD.cToNum, 0),
     -(OLD.cItemNum + OLD.cAttachNum > OLD.cToNum), -(OLD.cToNum > OLD.cItemNum + OLD.cAttachNum)),
    (NEW.cOrderId, GREATEST(NEW.cItemNum + NEW.cAttachNum - NEW.cToNum, 0),
     NEW.cItemNum + NEW.cAttachNum > NEW.cToNum, NEW.cToNum > NEW.cItemNum + NEW.cAttachNum)
  ON DUPLICATE KEY UPDATE cOpenNum = cOpenNum + VALUES(cOpenNum), cOpenLines = cOpenLines + VALUES(cOpenLines),
    cOverLines = cOverLines + VALUES(cOverLines);

DROP TRIGGER IF EXISTS trg_line_open_delete;
CREATE TRIGGER trg_line_open_delete AFTER DELETE ON House_TblOrderInfo FOR EACH ROW
  UPDATE House_TblOrderOpen SET cOpenNum = cOpenNum - GREATEST(OLD.cItemNum + OLD.cAttachNum - OLD.cToNum, 0),
    cOpenLines = cOpenLines - (OLD.cItemNum + OLD.cAttachNum > OLD.cToNum),
    cOverLines = cOverLines - (OLD.cToNum > OLD.cItemNum + OLD.cAttachNum)
  WHERE cOrderId = OLD.cOrderId;

-- Indexes added after the tables' first version: created here for a database made by an older version
-- (on a new database they exist already and these lines change nothing). On a server with
-- lower_case_table_names 1 information_schema names the table in lower case and matches it without
-- letter case.
SET @fx_index = IF(EXISTS(SELECT 1 FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()
    AND TABLE_NAME = 'House_TblEditOrderHistory' AND INDEX_NAME = 'ix_edit_date'),
  'DO 0', 'CREATE INDEX ix_edit_date ON House_TblEditOrderHistory (cDateEdit)');
PREPARE fx_index FROM @fx_index;
EXECUTE fx_index;
DEALLOCATE PREPARE fx_index;

-- Orders whose lines were stored before the sums existed.
INSERT IGNORE INTO House_TblOrderOpen (cOrderId, cOpenNum, cOpenLines, cOverLines)
  SELECT cOrderId, SUM(GREATEST(cItemNum + cAttachNum - cToNum, 0)), SUM(cItemNum + cAttachNum > cToNum),
    SUM(cToNum > cItemNum + cAttachNum)
  FROM House_TblOrderInfo GROUP BY cOrderId;
