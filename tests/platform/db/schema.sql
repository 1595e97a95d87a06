-- The data layer's own tables for its tests, of no program: keys and none, required columns,
-- defaults and a computed column, and the column kinds the layer reads and writes (INTEGER,
-- NUMERIC, VARCHAR, CHAR, DATE). SQL dialect 1: DATE holds the date and the time of day; the
-- database's character set is UTF8.
-- Each statement ends with ';' at the end of its line, and no text in it holds one.

-- A small table with a one-column key.
CREATE TABLE SHELVES (
  SHELF_ID INTEGER NOT NULL,
  LABEL    VARCHAR(100),
  CONSTRAINT PK_SHELVES PRIMARY KEY (SHELF_ID)
);

-- Whole numbers and text under a key.
CREATE TABLE BOOKS (
  BOOK_ID   INTEGER NOT NULL,
  TITLE     VARCHAR(200),
  PUBLISHED INTEGER,
  SHELF_ID  INTEGER,
  CONSTRAINT PK_BOOKS PRIMARY KEY (BOOK_ID)
);

-- A fraction: typed and shown with the regional decimal separator.
CREATE TABLE FEES (
  FEE_ID INTEGER NOT NULL,
  AMOUNT NUMERIC(9,2),
  DAYS   INTEGER,
  CONSTRAINT PK_FEES PRIMARY KEY (FEE_ID)
);

-- Required columns and date-times.
CREATE TABLE LOANS (
  LOAN_ID   INTEGER NOT NULL,
  READER_ID INTEGER NOT NULL,
  BOOK_ID   INTEGER NOT NULL,
  FEE_ID    INTEGER NOT NULL,
  LENT      DATE,
  DUE       DATE,
  RETURNED  DATE,
  CONSTRAINT PK_LOANS PRIMARY KEY (LOAN_ID)
);

-- What the catalogue says of a column: NOT NULL, NOT NULL with a default, computed.
CREATE TABLE FLAGS (
  ID INTEGER NOT NULL PRIMARY KEY,
  A  INTEGER NOT NULL,
  B  INTEGER DEFAULT 5 NOT NULL,
  C  VARCHAR(10),
  D  COMPUTED BY (ID * 2)
);

-- No primary key: a row is found again by the server's row identity and its values.
CREATE TABLE NOTES (
  TXT VARCHAR(20),
  N   INTEGER
);

-- Fixed-length text keeps its trailing blanks.
CREATE TABLE CODES (
  CODE CHAR(6),
  N    INTEGER
);

-- As many rows as a test puts in: fetching as needed, and a fetch that fails part-way (a text too
-- long for the CHAR(3) it is read as).
CREATE TABLE NUMBERS (
  N INTEGER,
  T VARCHAR(10)
);
