-- Tables of the main database only: the exchange template and every
-- exchange file are made without them.

-- Products this database took out of its product master for their
-- confidentiality (the highest code it knows them by): no exchange brings
-- their master rows back; a save of the product as public ends the entry.
CREATE TABLE WITHDRAWN_PRODUCTS (
    WP_PRODUCTID BIGINT NOT NULL,
    WP_CODE      INTEGER NOT NULL,
    WP_DATE      TIMESTAMP,
    CONSTRAINT PK_WITHDRAWN_PRODUCTS PRIMARY KEY (WP_PRODUCTID)
);
