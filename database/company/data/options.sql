-- The options that name the default accounts of accounts.sql. All others take their defaults from options.tsv.

INSERT INTO a_options (OP_Var, OP_Value) VALUES
    ('CashAccId',       '16'),
    ('CashId',          '16'),
    ('ClientAcc',       '13'),
    ('SupAcc',          '35'),
    ('DEF_disacc',      '53'),
    ('fastpayDiscount', '53'),
    ('DEF_Gif',         '55'),
    ('DEF_AGif',        '41'),
    ('TaxAccId',        '37'),
    ('CashDiffAcc',     '67');

INSERT INTO books_lock (lock_id) VALUES (1);
